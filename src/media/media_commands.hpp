// The work of the media commands, one function each: adding, changing (renaming, tagging, moving
// between the shared library and a person's own), deleting, and the thumbnails. The commands
// read their arguments, take the sign-in lock in a protected folder (the context's state is the
// person signed in then) and, for the changes, the media lock; these functions assume both.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "media/media_store.hpp"

namespace tarnwick::media {

namespace msg {
inline constexpr std::string_view image_too_large = "The image is larger than 10 MB.";
inline constexpr std::string_view file_empty = "The file is empty.";
inline constexpr std::string_view not_an_image =
    "That file is not an image the app can use. Use PNG, JPG, SVG, WebP or GIF.";
inline constexpr std::string_view name_needed = "Give the image a name.";
inline constexpr std::string_view only_adder_private = "Only the person who added an image can make it private.";
inline constexpr std::string_view thumb_too_large = "A thumbnail must be a small picture.";
inline constexpr std::string_view thumb_wrong_type = "A thumbnail must be PNG, JPG or WebP.";
}

inline constexpr std::size_t max_thumb_bytes = 524288;
inline constexpr std::uint64_t max_image_side = 100000;

/// The activity entry a change writes once the sign-in lock is released: its target is the
/// answered image's name (empty for a private image), its detail {"id", "private"}.
struct MediaActivity {
    std::string action;   // "media.add", "media.edit", "media.share", "media.private", "media.delete"
    std::string target;
    Json detail;
};

/// The answer of a change (the record as the page receives it) and its activity entry, if any.
struct MediaChange {
    Json answer;
    std::optional<MediaActivity> activity;
};

/// Adds a picture. `info` is the page's {w, h, name, private, tags, from} (anything missing or
/// mistyped counts as absent), `day` names the index's daily copy, `now` the Unix seconds of
/// "added". A picture already in the scope answers its record with "existed": true, writes
/// nothing and logs nothing. Errors: "The image is larger than 10 MB.", "The file is empty.",
/// "That file is not an image the app can use. ...", "Private images need a data folder
/// protected with passwords.", the rights of `check_media_change`, and those of the storage.
Result<MediaChange> media_add_record(const MediaContext& context, std::span<const std::uint8_t> bytes,
                                     const Json& info, std::string_view day, std::uint64_t now);

/// Applies `patch` {name, tags, private} to the image `id`. "private" true moves a shared image
/// into the signed-in person's own scope (only the person who added it may), false moves a
/// private one into the shared library; a move gives the image the id of the new scope, and
/// when that scope holds the picture already its record is the answer. Errors: "Unknown image.",
/// "Give the image a name.", "Private images need a data folder protected with passwords.",
/// "Only the person who added an image can make it private.", the rights and the storage's.
Result<MediaChange> media_update_record(const MediaContext& context, std::string_view id, const Json& patch,
                                        std::string_view day);

/// Removes the image from its index and moves its file into backups/media; answers the record.
Result<MediaChange> media_delete_record(const MediaContext& context, std::string_view id, std::string_view day);

/// The stored thumbnail of a visible image, or no bytes when none can be used ("Unknown image.").
Result<vault::Bytes> media_thumb_read(const MediaContext& context, std::string_view id);

/// Stores a thumbnail (1 to 524288 bytes of PNG, JPEG or WebP) for a visible image: "A thumbnail
/// must be a small picture.", "A thumbnail must be PNG, JPG or WebP.", "Unknown image.", and
/// those of `media_write_thumb`.
Result<void> media_thumb_store(const MediaContext& context, std::string_view id, std::span<const std::uint8_t> bytes);

}  // namespace tarnwick::media
