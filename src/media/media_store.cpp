/*
 * Reads and writes the library's indexes, images and thumbnails, asking on each call whether the
 * folder is protected and choosing plain or sealed files accordingly. Sealed reads check the vault
 * before an envelope is opened; sealed writes first obtain a data key and a signer from
 * `sealing_keys`. Lookups by id load the indexes the viewer may see and carry each record together
 * with its scope, because that scope names the key its files are opened with. No state is kept
 * between calls, so changing an index means that the caller loads it, edits the list and saves the
 * whole list again.
 */
#include "media/media_store.hpp"

#include <algorithm>
#include <optional>

#include "media/media_id.hpp"
#include "media/media_paths.hpp"
#include "media/media_text.hpp"
#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "vault/folder_state.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/seal.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::media {

namespace fs = std::filesystem;

namespace {

// Each kind is passed both when sealing and when opening, so the two sides must keep using the
// same string. Files already on disk were sealed under these values.
constexpr std::string_view index_kind = "media-index";
constexpr std::string_view image_kind = "media";
constexpr std::string_view thumb_kind = "media-thumb";

// Fails closed: anything but a certain "vault.json does not exist" is a protected folder.
bool is_protected(const MediaContext& context) { return vault::vault_exists(context.folder); }

// When both keys are present the next one signs. The pointer refers into `state`, so it must not
// outlive the state or a replacement of its keys.
const vault::SigningKey* signer_of(const vault::SignInState& state) {
    if (state.signing_next) return &*state.signing_next;
    if (state.signing) return &*state.signing;
    return nullptr;
}

std::string missing_image_message(const Json& record) {
    return "The image " + json::json_get_str(record, "name") + " is missing from the media folder.";
}

// The records of an index text; entries that are not objects cannot be images and are left out.
Result<std::vector<Json>> records_of(std::span<const std::uint8_t> content) {
    // With exceptions turned off, text that is not JSON comes back as a discarded value and is
    // reported as damage. Valid JSON of another shape is not an error: `[]` or `{"images": 5}`
    // gives no records, and `{"images": [1, {}]}` gives one.
    Json index = Json::parse(content.begin(), content.end(), nullptr, false);
    if (index.is_discarded()) return fail(std::string(msg::library_damaged));
    std::vector<Json> records;
    if (!index.is_object()) return records;
    const auto images = index.find("images");
    if (images == index.end() || !images->is_array()) return records;
    records.reserve(images->size());
    for (Json& record : *images)
        if (record.is_object()) records.push_back(std::move(record));
    return records;
}

// Builds the whole index from the records alone, so any other top-level field of a loaded index is
// gone after the next save.
std::string index_text(const std::vector<Json>& records) {
    return json::dump_compact(Json{{"images", records}, {"version", 1}});
}

// A missing library.json is an empty library; any other failure to read it is an error, or the
// next save would replace every record with the few it adds.
Result<std::vector<Json>> load_plain_index(const fs::path& folder) {
    const fs::path path = media_plain_index_path(folder);
    auto bytes = files::read_all(path);
    if (files::is_missing(bytes)) return std::vector<Json>();
    if (!bytes) return bytes.error();
    return records_of(*bytes);
}

// The vault read and its signature checked with the signed-in person's trusted admin key, then
// the envelope opened as `expected`.
Result<vault::Bytes> open_sealed(const MediaContext& context, std::span<const std::uint8_t> envelope_bytes,
                                 const vault::SealedItem& expected) {
    // `context.state` is dereferenced unchecked here, so callers must have turned away a null
    // state first.
    auto vault_json = vault::load_vault_trusted(context.folder, *context.state);
    if (!vault_json) return vault_json.error();
    auto verifying = vault::vault_signing_keys(*vault_json);
    if (!verifying) return verifying.error();
    auto envelope = vault::sealed_file_parse(envelope_bytes, expected.label);
    if (!envelope) return envelope.error();
    return vault::sealed_file_open(*envelope, expected, *context.state, *verifying);
}

// The data key of the scope and a signing key, both needed to write a sealed file.
struct SealingKeys {
    // Neither pointer is owned. The signer lies inside the sign-in state, so the pair is for
    // immediate use while that state is unchanged.
    const vault::SecretBytes* key;
    const vault::SigningKey* signer;
};

// The first failing check picks the message: no sign-in, then no key for the scope, then no
// signing key. Someone who holds the scope's key but cannot sign therefore gets `view_only`. These
// checks cover keys, not rights: manageMedia is tested in `check_media_change` and
// `media_write_thumb`.
Result<SealingKeys> sealing_keys(const MediaContext& context, const MediaScope& scope) {
    if (!context.state) return fail(std::string(msg::locked));
    const vault::SecretBytes* key = vault::signin_key(*context.state, scope.key_name());
    if (!key) return fail(std::string(msg::no_scope_key));
    const vault::SigningKey* signer = signer_of(*context.state);
    if (!signer) return fail(std::string(msg::view_only));
    return SealingKeys{key, signer};
}

}  // namespace

Result<std::vector<Json>> media_load_index(const MediaContext& context, const MediaScope& scope) {
    if (!is_protected(context)) {
        if (!scope.is_shared()) return std::vector<Json>();
        return load_plain_index(context.folder);
    }
    // This has to come before `open_sealed`, which relies on a state being there.
    if (!context.state) return fail(std::string(msg::locked));
    auto bytes = files::read_all(media_sealed_index_path(context.folder, scope));
    if (files::is_missing(bytes)) return std::vector<Json>();
    if (!bytes) return bytes.error();
    const std::string key_name = scope.key_name();
    // An index has no id of its own, so the scope's key name fills both places: the shared index
    // is item "shared" under key "shared". `media_save_index` and `media_seal_library` seal it
    // with the same pair, and all three must agree.
    auto plain = open_sealed(context, *bytes, {index_kind, key_name, key_name, msg::library_label});
    if (!plain) return plain.error();
    return records_of(*plain);
}

Result<void> media_save_index(const MediaContext& context, const MediaScope& scope, const std::vector<Json>& records,
                              std::string_view day) {
    const std::string text = index_text(records);
    if (!is_protected(context)) {
        if (!scope.is_shared()) return fail(std::string(msg::private_needs_protection));
        const fs::path path = media_plain_index_path(context.folder);
        // The copy must be made before the write, while the version being replaced is still at
        // `path`.
        backups::keep_media_index_copy(context.folder, path, day);
        return files::write_file_atomic(path, files::as_bytes(text));
    }
    // Keys are obtained before the backup and the write, so a refused save leaves the disk as it
    // was.
    auto keys = sealing_keys(context, scope);
    if (!keys) return keys.error();
    const fs::path path = media_sealed_index_path(context.folder, scope);
    backups::backup_once_per_day(context.folder, path, day);
    const std::string key_name = scope.key_name();
    const vault::Bytes sealed =
        vault::seal_file(index_kind, key_name, key_name, *keys->key, *keys->signer, vault::as_view(text));
    return files::write_file_atomic(path, sealed);
}

// The sealed flag is taken once and used for both the path and the decoding, so the two cannot
// disagree within a call.
Result<vault::Bytes> media_read_image(const MediaContext& context, const ScopedRecord& found) {
    const bool sealed = is_protected(context);
    const auto path = media_item_path(context.folder, found.record, sealed);
    if (!path) return fail(missing_image_message(found.record));
    auto bytes = files::read_all(*path);
    // Every read failure gets the missing-image message, not only an absent file; the underlying
    // error text is passed along with it.
    if (!bytes) return fail(missing_image_message(found.record), bytes.error().message);
    if (!sealed) return std::move(*bytes);
    if (!context.state) return fail(std::string(msg::locked));
    const std::string id = json::json_get_str(found.record, "id");
    // The key name comes from the scope whose index held the record, not from a field of the
    // record, so a record cannot choose the key it is opened with.
    const std::string key_name = found.scope.key_name();
    return open_sealed(context, *bytes, {image_kind, id, key_name, msg::image_label});
}

// Writes only the image file. The image cannot be found by id until the caller has also saved its
// record with `media_save_index`.
Result<void> media_write_image(const MediaContext& context, const Json& record, const MediaScope& scope,
                               std::span<const std::uint8_t> bytes) {
    const bool sealed = is_protected(context);
    const auto path = media_item_path(context.folder, record, sealed);
    // In a plain folder this turns away a bad id or extension; in a protected one only the id
    // matters, since the sealed name has no extension.
    if (!path) return fail(std::string(msg::unknown_image));
    if (!sealed) {
        if (!scope.is_shared()) return fail(std::string(msg::private_needs_protection));
        return files::write_file_atomic(*path, bytes);
    }
    auto keys = sealing_keys(context, scope);
    if (!keys) return keys.error();
    const std::string id = json::json_get_str(record, "id");
    const vault::Bytes envelope = vault::seal_file(image_kind, id, scope.key_name(), *keys->key, *keys->signer, bytes);
    return files::write_file_atomic(*path, envelope);
}

Result<vault::Bytes> media_read_thumb(const MediaContext& context, const ScopedRecord& found) {
    const bool sealed = is_protected(context);
    const std::string id = json::json_get_str(found.record, "id");
    // `media_thumb_path` leaves checking the id to its caller, so this must come before any path
    // is built.
    if (!is_media_id(id)) return vault::Bytes();
    auto bytes = files::read_all(media_thumb_path(context.folder, id, sealed));
    if (!bytes.ok()) return vault::Bytes();
    // A plain thumbnail has no signature to check, so its bytes must at least be recognised as a
    // picture before they are returned.
    if (!sealed) return sniff_image_type(*bytes) ? std::move(*bytes) : vault::Bytes();
    if (!context.state) return fail(std::string(msg::locked));
    // These steps repeat those of `open_sealed` because the errors part ways here: a vault that
    // cannot be loaded is reported, while a later failure gives empty bytes. Calling `open_sealed`
    // would merge the two cases.
    auto vault_json = vault::load_vault_trusted(context.folder, *context.state);
    if (!vault_json) return vault_json.error();
    // Anything wrong with the thumbnail itself only means the page makes a new one.
    auto verifying = vault::vault_signing_keys(*vault_json);
    if (!verifying) return vault::Bytes();
    auto envelope = vault::sealed_file_parse(*bytes, msg::thumb_label);
    if (!envelope) return vault::Bytes();
    auto plain = vault::sealed_file_open(*envelope, {thumb_kind, id, found.scope.key_name(), msg::thumb_label},
                                         *context.state, *verifying);
    if (!plain) return vault::Bytes();
    return std::move(*plain);
}

Result<void> media_write_thumb(const MediaContext& context, const ScopedRecord& found,
                               std::span<const std::uint8_t> bytes) {
    const bool sealed = is_protected(context);
    const std::string id = json::json_get_str(found.record, "id");
    if (!is_media_id(id)) return fail(std::string(msg::unknown_image));
    const fs::path path = media_thumb_path(context.folder, id, sealed);
    // Filled only in a protected folder, so further down its being empty is what selects the plain
    // write.
    std::optional<SealingKeys> keys;
    if (sealed) {
        auto checked = sealing_keys(context, found.scope);
        if (!checked) return checked.error();
        // The state can be dereferenced because `sealing_keys` has already refused a null one.
        if (found.scope.is_shared() && !vault::signin_has_right(*context.state, "manageMedia"))
            return fail(std::string(msg::no_media_right));
        keys = *checked;
    }
    const fs::path folder = path.parent_path();
    // Folders are made only after the id, key and right checks, so a refused thumbnail creates
    // nothing.
    if (auto made = files::make_folders(folder); !made) return made.error();
    if (!keys) return files::write_file_atomic(path, bytes);
    const vault::Bytes envelope = vault::seal_file(thumb_kind, id, found.scope.key_name(), *keys->key, *keys->signer, bytes);
    return files::write_file_atomic(path, envelope);
}

Result<std::vector<ScopedRecord>> media_list_records(const MediaContext& context) {
    std::vector<ScopedRecord> visible;
    // The order matters: shared records come first in the list, so `find_media_record`, which
    // returns the first match, prefers a shared record to an own one with the same id.
    std::vector<MediaScope> scopes{MediaScope::shared()};
    if (auto own = own_media_scope(context.state)) scopes.push_back(std::move(*own));
    for (const MediaScope& scope : scopes) {
        auto records = media_load_index(context, scope);
        // One unreadable scope fails the whole listing, so callers never mistake a partial list
        // for the full library.
        if (!records) return records.error();
        for (Json& record : *records) visible.push_back({scope, std::move(record)});
    }
    return visible;
}

// Loads every visible index in full for a single lookup, including the vault check when an index
// file is sealed, so looking up many ids in a loop repeats that work.
Result<ScopedRecord> find_media_record(const MediaContext& context, std::string_view id) {
    if (!is_media_id(id)) return fail(std::string(msg::unknown_image));
    auto visible = media_list_records(context);
    if (!visible) return visible.error();
    for (ScopedRecord& found : *visible)
        if (json::json_get_str(found.record, "id") == id) return std::move(found);
    return fail(std::string(msg::unknown_image));
}

// Bytes are reached only through a record in a visible index: an image file without such a record
// counts as unknown.
Result<vault::Bytes> media_read_by_id(const MediaContext& context, std::string_view id) {
    auto found = find_media_record(context, id);
    if (!found) return found.error();
    return media_read_image(context, *found);
}

// The flag is worked out from the scope and overwrites any "private" value stored in the record. A
// record that is not an object becomes an object holding just this flag.
Json media_record_json(Json record, const MediaScope& scope) {
    if (!record.is_object()) record = Json::object();
    record["private"] = !scope.is_shared();
    return record;
}

Result<Json> media_list_answer(const MediaContext& context) {
    auto visible = media_list_records(context);
    if (!visible) return visible.error();
    Json images = Json::array();
    images.get_ref<Json::array_t&>().reserve(visible->size());
    // Moved, not copied: a library of thousands of records is answered on every list.
    for (ScopedRecord& found : *visible) images.push_back(media_record_json(std::move(found.record), found.scope));
    return Json{{"canPrivate", own_media_scope(context.state).has_value()},
                {"images", std::move(images)},
                {"max", max_image_bytes}};
}

// Both forms are tried whatever the folder's present state, so a plain thumbnail left from before
// protection was switched on goes too.
void media_remove_thumbs(const fs::path& data_folder, std::string_view id) {
    if (!is_media_id(id)) return;
    (void)files::remove_file(media_thumb_path(data_folder, id, false));
    (void)files::remove_file(media_thumb_path(data_folder, id, true));
}

// The index is not touched: the record stays listed until the caller drops it with
// `remove_media_records` and saves. Only the image file in the folder's present form is handled.
void media_delete_files(const MediaContext& context, const Json& record) {
    media_remove_thumbs(context.folder, json::json_get_str(record, "id"));
    const auto path = media_item_path(context.folder, record, is_protected(context));
    // The image is removed only once a copy of it is kept.
    if (!path || !backups::keep_deleted_image(context.folder, *path)) return;
    (void)files::remove_file(*path);
}

std::vector<Json> remove_media_records(std::vector<Json> records, std::string_view id) {
    std::erase_if(records, [&](const Json& record) { return json::json_get_str(record, "id") == id; });
    return records;
}

// Works on plain paths directly instead of asking `is_protected`, so the result does not depend on
// whether vault.json exists yet. It deletes nothing: plain files are only listed in `replaced`,
// and an error part way leaves all of them in place.
Result<vault::SealedMediaLibrary> media_seal_library(const fs::path& folder, const vault::SecretBytes& shared,
                                                     const vault::SigningKey& signing) {
    auto records = load_plain_index(folder);
    if (!records) return records.error();
    const fs::path plain_index = media_plain_index_path(folder);
    vault::SealedMediaLibrary done;
    // An index file that exists but holds no records is still sealed, so that its plain file is
    // listed as replaced. `{"images": []}` gives no images and one replaced path.
    if (records->empty() && files::is_missing(files::examine(plain_index))) return done;
    const std::string shared_name(vault::key_name::shared);
    std::vector<Json> kept;
    for (Json& record : *records) {
        const std::string id = json::json_get_str(record, "id");
        const auto source = media_item_path(folder, record, false);
        // A record whose id or extension gives no path is left out of the sealed index.
        if (!source) continue;
        // Records sharing an id share one sealed file, which is written once while each record is
        // kept. Two records of one id and one of another, with their files present, give two
        // sealed images, three index records and three replaced paths: two pictures and the index.
        const bool sealed_already = std::any_of(done.images.begin(), done.images.end(),
                                                [&](const vault::SealedImage& image) { return image.id == id; });
        if (!sealed_already) {
            auto bytes = files::read_all(*source);
            // A picture whose file is gone cannot be sealed; its record would only point at
            // nothing. Any other failure stops the switch: dropping the record would lose an
            // image that is still there.
            if (files::is_missing(bytes)) continue;
            if (!bytes) return bytes.error();
            const vault::Bytes envelope = vault::seal_file(image_kind, id, shared_name, shared, signing, *bytes);
            // The sealed path is dereferenced untested because it needs only a valid id, which the
            // plain path above has already proved.
            if (auto written = files::write_file_atomic(*media_item_path(folder, record, true), envelope); !written)
                return written.error();
            done.replaced.push_back(*source);
            // The plain bytes are moved out here, so this must stay after the sealing that reads
            // them.
            done.images.push_back({id, std::move(*bytes)});
        }
        kept.push_back(std::move(record));
    }
    // The index is written after the images, so it never names a picture whose sealed file has not
    // been written.
    const std::string text = index_text(kept);
    const vault::Bytes envelope =
        vault::seal_file(index_kind, shared_name, shared_name, shared, signing, vault::as_view(text));
    if (auto written = files::write_file_atomic(media_sealed_index_path(folder, MediaScope::shared()), envelope);
        !written)
        return written.error();
    done.replaced.push_back(plain_index);
    return done;
}

}  // namespace tarnwick::media
