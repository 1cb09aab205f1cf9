/*
 * Empties a person's private picture library into the shared one. The private index is opened
 * first and yields the records; each picture is then unsealed, given its id for the shared scope
 * and written there, while the shared index grows in memory. That index is saved once, after the
 * last picture, and only then are private files removed, so an error up to that point leaves the
 * private side as it was. Index and pictures pass through the same envelope check, `open_with`,
 * with their own kind, id and messages.
 */
#include "media/media_handover.hpp"

#include <algorithm>
#include <optional>
#include <string>

#include "media/media_id.hpp"
#include "media/media_paths.hpp"
#include "media/media_store.hpp"
#include "shared/files.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::media {

namespace fs = std::filesystem;

namespace {

// Both kinds are compared with the envelope's and go into the header handed to `aead_open`, so
// changing one makes the files already sealed with it unreadable.
constexpr std::string_view index_kind = "media-index";
constexpr std::string_view image_kind = "media";

// The envelope's checks, in the order every sealed read makes them; `changed` and `unopened`
// are the sentences for a file that is not the expected one and one the key does not open.
struct PrivateMessages {
    // Only a view, so it must point at text that outlives the struct, such as a `msg` constant;
    // the two sentences are owned because they may be put together at run time.
    std::string_view label;
    std::string changed;
    std::string unopened;
};

// Parsing, matching and decrypting each have their own error. The keys are tried in order and the
// first that opens the content wins; an empty list ends with `unopened`.
Result<vault::Bytes> open_with(const PrivateMessages& says, std::string_view key_name,
                               const std::vector<vault::Bytes>& verifying_keys,
                               const std::vector<const vault::SecretBytes*>& keys, std::span<const std::uint8_t> bytes,
                               std::string_view kind, std::string_view id) {
    auto envelope = vault::sealed_file_parse(bytes, says.label);
    if (!envelope) return envelope.error();
    // A correct signature alone is not enough: without comparing kind, id and key name, a signed
    // file of another image would be accepted in place of this one.
    if (envelope->kind != kind || envelope->id != id || envelope->key_name != key_name ||
        !vault::sealed_file_signature_ok(*envelope, verifying_keys))
        return fail(says.changed);
    // Rebuilt from the expected values, which equal the envelope's by now. It is authenticated
    // along with the content, so it must match the header used for sealing exactly.
    const std::string header = vault::sealed_header(kind, id, key_name);
    for (const vault::SecretBytes* key : keys)
        if (auto plain = vault::aead_open(*key, envelope->sealed, vault::as_view(header))) return plain;
    return fail(says.unopened);
}

PrivateMessages image_messages() {
    return {msg::image_label, std::string(msg::private_image_changed), std::string(msg::private_image_unopened)};
}

// The own keys the person's files may be sealed with: the current one, then the replacement
// of a pending own-key change (files written since that change began are sealed with it).
struct OwnKeys {
    // `all` may point at `pending`, so a filled struct must not be copied or moved: the pointer
    // would still refer to the old object. `collect_own_keys` therefore fills it through a
    // reference.
    std::optional<vault::SecretBytes> pending;
    std::vector<const vault::SecretBytes*> all;
};

// Leaves one or two keys in `keys.all`, the current one first. They are pointers into `own_key`,
// `admin` and `keys` itself, so these must outlive every use of the list.
void collect_own_keys(OwnKeys& keys, const vault::SecretBytes& own_key, const vault::Json& vault_json,
                      const vault::SignInState& admin, std::string_view person_id) {
    keys.all.push_back(&own_key);
    const std::string name = std::string(vault::key_name::own_prefix) + std::string(person_id);
    // A replacement the admin's state already holds is used directly; the escrow in the vault file
    // is opened only without one.
    if (const auto held = admin.next_keys.find(name); held != admin.next_keys.end()) {
        keys.all.push_back(&held->second);
        return;
    }
    // A missing entry or an escrow that does not open is no error; the current key is then tried
    // alone.
    if (const vault::Json* entry = vault::find_person_entry(vault_json, person_id))
        if ((keys.pending = vault::open_own_next_escrow(*entry, admin))) keys.all.push_back(&*keys.pending);
}

// Only text that is not JSON counts as damaged. JSON without an "images" array gives an empty
// list, and entries that are no objects are dropped.
Result<std::vector<Json>> private_records(std::span<const std::uint8_t> bytes, std::string_view key_name,
                                          const std::vector<vault::Bytes>& verifying_keys, const OwnKeys& keys) {
    const std::string untrusted = vault::untrusted_message(msg::library_label);
    // Both sentences are the same, so the message does not tell a changed index from one that no
    // key opens.
    const PrivateMessages says{msg::library_label, untrusted, untrusted};
    // The index has no id of its own; the key name stands in both places.
    auto plain = open_with(says, key_name, verifying_keys, keys.all, bytes, index_kind, key_name);
    if (!plain) return plain.error();
    // The final `false` turns exceptions off, so broken JSON comes back as a discarded value.
    const Json index = Json::parse(plain->begin(), plain->end(), nullptr, false);
    if (index.is_discarded()) return fail(std::string(msg::library_damaged));
    std::vector<Json> records;
    if (const auto images = index.is_object() ? index.find("images") : index.end();
        index.is_object() && images != index.end() && images->is_array())
        for (const Json& record : *images)
            if (record.is_object()) records.push_back(record);
    return records;
}

bool holds_id(const std::vector<Json>& records, std::string_view id) {
    return std::any_of(records.begin(), records.end(),
                       [&](const Json& record) { return json::json_get_str(record, "id") == id; });
}

}  // namespace

Result<vault::Bytes> open_private_image(std::string_view key_name, const std::vector<vault::Bytes>& verifying_keys,
                                        const vault::SecretBytes& key, std::span<const std::uint8_t> envelope,
                                        std::string_view kind, std::string_view id) {
    // Just one key is tried, so a file sealed with a pending replacement key opens only if the
    // caller passes that key.
    return open_with(image_messages(), key_name, verifying_keys, {&key}, envelope, kind, id);
}

Result<void> hand_over_private_images(const fs::path& folder, const vault::SignInState& admin,
                                      std::string_view person_id, const vault::SecretBytes& own_key) {
    const MediaScope own = MediaScope::own(std::string(person_id));
    const std::string key_name = own.key_name();
    const fs::path index_path = media_sealed_index_path(folder, own);
    auto index_bytes = files::read_all(index_path);
    // A missing index counts as done, so running again after the index was deleted ends here.
    if (files::is_missing(index_bytes)) return {};
    if (!index_bytes) return index_bytes.error();
    auto vault_json = vault::load_vault_trusted(folder, admin);
    if (!vault_json) return vault_json.error();
    auto verifying = vault::vault_signing_keys(*vault_json);
    if (!verifying) return verifying.error();
    OwnKeys keys;
    collect_own_keys(keys, own_key, *vault_json, admin, person_id);
    auto records = private_records(*index_bytes, key_name, *verifying, keys);
    if (!records) return records.error();

    // The shared side works with the admin's own state; the private side uses only the keys
    // collected above.
    const MediaContext context{folder, &admin};
    auto shared = media_load_index(context, MediaScope::shared());
    if (!shared) return shared.error();
    // Old ids of the pictures that the shared index holds once it is saved. Skipped images do not
    // get in, so their sealed files are not deleted below.
    std::vector<std::string> handed;
    for (Json& record : *records) {
        // Copied before "id" is overwritten: the envelope was sealed under the old id, and the
        // private files are named by it.
        const std::string id = json::json_get_str(record, "id");
        const auto path = media_item_path(folder, record, true);
        // A record whose id is not a media id has no path. Skipping it also keeps such text out of
        // the file names built for deletion.
        if (!path) continue;
        const auto bytes = files::read_all(*path);
        if (!bytes) continue;
        auto plain = open_with(image_messages(), key_name, *verifying, keys.all, *bytes, image_kind, id);
        if (!plain) continue;
        record["id"] = media_content_id(*plain, MediaScope::shared());
        // Noted before the duplicate check, because a picture the shared library already holds
        // counts as handed over and its private file may go too.
        handed.push_back(id);
        // `shared` includes the records added earlier in this loop, so a picture listed twice is
        // written once.
        if (holds_id(*shared, json::json_get_str(record, "id"))) continue;
        // Returning here leaves the pictures written so far out of the saved index. A new run
        // computes the same ids from the same content and writes them again.
        if (auto written = media_write_image(context, record, MediaScope::shared(), *plain); !written)
            return written.error();
        shared->push_back(std::move(record));
    }
    // No daily copy: the shared index only gains records here.
    if (auto saved = media_save_index(context, MediaScope::shared(), *shared, ""); !saved) return saved.error();
    for (const std::string& id : handed) {
        (void)files::remove_file(media_folder(folder) / (id + ".bin"));
        media_remove_thumbs(folder, id);
    }
    (void)files::remove_file(index_path);
    return {};
}

}  // namespace tarnwick::media
