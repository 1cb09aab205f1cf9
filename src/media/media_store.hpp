// The media library's storage: one index per scope ({"images": [records], "version": 1}) and one
// file per image, plain in a plain folder and sealed (kind "media-index", "media", "media-thumb"
// under the scope's key) in a protected one. A record is the JSON object the index stores: id,
// name, type, ext, size, w, h, tags, by {id, name}, added and, optionally, from.
// Callers hold the sign-in lock for the whole of an operation in a protected folder, and the
// media lock for every change.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "media/media_scope.hpp"
#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"
#include "vault/media_sealing.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::media {

using json::Json;

namespace msg {
inline constexpr std::string_view library_label = "The media library";
inline constexpr std::string_view image_label = "An image";
inline constexpr std::string_view thumb_label = "A thumbnail";
inline constexpr std::string_view library_damaged = "The media library is damaged.";
inline constexpr std::string_view unknown_image = "Unknown image.";
inline constexpr std::string_view no_scope_key = "You don't have access to that part of the library.";
inline constexpr std::string_view view_only = "You can only view this data.";
inline constexpr std::string_view private_needs_protection =
    "Private images need a data folder protected with passwords.";
inline constexpr std::string_view locked = "locked: sign in first.";
}

inline constexpr std::uint64_t max_image_bytes = 10485760;

/// Where the library is and who looks at it. `state` is null in a plain folder or when nobody is
/// signed in.
struct MediaContext {
    std::filesystem::path folder;
    const vault::SignInState* state = nullptr;
};

/// A record together with the scope whose index holds it.
struct ScopedRecord {
    MediaScope scope;
    Json record;
};

/// The records of a scope's index, in the order they were added.
///  Plain folder: none for an own scope; media/library.json otherwise, none when it does not
///  exist, "Could not read <path>: <error>" when it cannot be read.
///  Protected folder: media/library.bin or own-<hash>.bin, none when it does not exist;
///  "Could not read <path>: <error>"; the vault's messages (vault.json is read and its
///  signature checked first); "The media library is damaged.", "The media library was changed
///  outside the app, so it is not trusted.", "You don't have access to the media library.";
///  "locked: sign in first." when nobody is signed in.
/// Content that is not JSON is "The media library is damaged."; a missing "images" is none.
Result<std::vector<Json>> media_load_index(const MediaContext& context, const MediaScope& scope);

/// Writes the scope's index. A non-empty `day` keeps the first version replaced that day
/// (backups/media/library-<day>.json plain, backups/<day>/<index name> sealed); such a copy
/// never stops the save. Errors: "Private images need a data folder protected with passwords."
/// (an own scope in a plain folder), "You don't have access to that part of the library." (no
/// key of the scope), "You can only view this data." (no signing key), and the file layer's
/// "Could not create ..." / "Could not write ...".
Result<void> media_save_index(const MediaContext& context, const MediaScope& scope, const std::vector<Json>& records,
                              std::string_view day);

/// The picture's bytes: "The image <name> is missing from the media folder." when its file cannot
/// be read. Sealed, the envelope must name the record's id and its scope's key: the vault's
/// messages, "An image is damaged.", "An image was changed outside the app, so it is not
/// trusted." and "You don't have access to an image.".
Result<vault::Bytes> media_read_image(const MediaContext& context, const ScopedRecord& found);

/// Writes the picture as the record's file in `scope`: plain as media/<id>.<ext>; sealed as
/// media/<id>.bin after the same key checks as `media_save_index`.
Result<void> media_write_image(const MediaContext& context, const Json& record, const MediaScope& scope,
                               std::span<const std::uint8_t> bytes);

/// The stored thumbnail of a found image, or no bytes when there is none that can be used: a file
/// that cannot be read, plain bytes that are not a picture, a sealed file that does not open as
/// this image's thumbnail. Only the vault's own errors (vault.json unreadable or not trusted) are
/// errors.
Result<vault::Bytes> media_read_thumb(const MediaContext& context, const ScopedRecord& found);

/// Stores a thumbnail of a found image: plain as media/thumbs/<id>.thumb; sealed as
/// media/thumbs/<id>.bin under the image's scope key, after the key checks of `media_save_index`.
/// The thumbnail of a shared image in a protected folder needs the manageMedia right, so nobody
/// else can replace what everyone sees: "You don't have the right to add and change images in
/// the media library.". "Could not create <folder>: ..." and the write errors.
Result<void> media_write_thumb(const MediaContext& context, const ScopedRecord& found,
                               std::span<const std::uint8_t> bytes);

/// The shared index's records, then those of the signed-in person's own index.
Result<std::vector<ScopedRecord>> media_list_records(const MediaContext& context);

/// The first visible record with that id, shared before own; "Unknown image." when the id is not
/// a media id or nobody's record visible here has it.
Result<ScopedRecord> find_media_record(const MediaContext& context, std::string_view id);

/// The bytes of the image with this id, from whichever scope the viewer may see.
Result<vault::Bytes> media_read_by_id(const MediaContext& context, std::string_view id);

/// The record as the page receives it: with "private" true for an own scope, false for shared.
Json media_record_json(Json record, const MediaScope& scope);

/// {"canPrivate", "images" (shared first), "max": 10485760}, or the error of listing.
Result<Json> media_list_answer(const MediaContext& context);

/// Removes media/thumbs/<id>.thumb and <id>.bin; failures are ignored.
void media_remove_thumbs(const std::filesystem::path& data_folder, std::string_view id);

/// Removes the record's thumbnails, then moves its image file into backups/media (the copy is
/// kept when one of that name is there already). When the copy cannot be made the image file
/// stays where it is. Nothing is reported.
void media_delete_files(const MediaContext& context, const Json& record);

/// The list without any record of that id, the rest in their order.
std::vector<Json> remove_media_records(std::vector<Json> records, std::string_view id);

/// Seals the plain library of `folder` with the new shared key and signing key, for switching
/// protection on. Each image is sealed as media/<id>.bin (an image whose file does not exist is
/// left out of the sealed index), then the index as media/library.bin. Returns the plain files
/// the sealed ones replace and every image sealed; nothing to do for an empty library without
/// library.json. Errors: those of loading the plain index, "Could not read <path>: <error>" for
/// an image file that exists but cannot be read, and the first write failure.
Result<vault::SealedMediaLibrary> media_seal_library(const std::filesystem::path& folder,
                                                     const vault::SecretBytes& shared,
                                                     const vault::SigningKey& signing);

}  // namespace tarnwick::media
