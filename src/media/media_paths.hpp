// Where the media library's files lie in the data folder. Paths are built only from ids that
// pass `is_media_id` and the library's own extensions: a record read from an index edited by
// hand can never name a file outside the media folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "media/media_scope.hpp"
#include "shared/json.hpp"

namespace tarnwick::media {

/// <data folder>/media.
std::filesystem::path media_folder(const std::filesystem::path& data_folder);

/// media/<id>.bin when sealed, else media/<id>.<ext>; nothing when the record's id is not a
/// media id or (plain) its ext is not one of the library's.
std::optional<std::filesystem::path> media_item_path(const std::filesystem::path& data_folder,
                                                     const json::Json& record, bool sealed);

/// media/thumbs/<id>.bin when sealed, else media/thumbs/<id>.thumb; the caller has checked id.
std::filesystem::path media_thumb_path(const std::filesystem::path& data_folder, std::string_view id, bool sealed);

/// media/library.json: the shared index of a plain folder.
std::filesystem::path media_plain_index_path(const std::filesystem::path& data_folder);

/// media/library.bin for the shared scope, media/own-<first 16 hex digits of the SHA-256 of the
/// person id>.bin for an own scope.
std::filesystem::path media_sealed_index_path(const std::filesystem::path& data_folder, const MediaScope& scope);

/// Whether a file of the media folder belongs to the library (for export and import). `path` is
/// taken relative to the data folder or to the media folder. No for names ending ".tmp" and for
/// anything inside a folder named "thumbs"; yes for "library.bin", "library.json" and
/// "own-*.bin"; otherwise yes exactly when the name up to its first "." is a media id.
bool is_media_file(const std::filesystem::path& path);

}  // namespace tarnwick::media
