#include "vault/rotation.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "shared/files.hpp"
#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;

namespace {

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool change_pending(const SignInState& state) { return state.signing_next.has_value() || !state.next_keys.empty(); }

std::string own_name_of(std::string_view person_id) { return std::string(key_name::own_prefix) + std::string(person_id); }

// The people of the vault, without the recovery entry (which has no own key).
std::vector<Json*> people_of(Json& vault) {
    std::vector<Json*> people;
    if (auto list = vault.find("people"); list != vault.end() && list->is_array())
        for (Json& person : *list)
            if (person.is_object() && json::json_get_str(person, "id") != "recovery") people.push_back(&person);
    return people;
}

Json* person_entry(Json& vault, std::string_view id) {
    for (Json* person : people_of(vault))
        if (json::json_get_str(*person, "id") == id) return person;
    return nullptr;
}

// An own-key change that vault.json shows as pending is part of this state's change too, so a
// sign-in or rotation that did not start it still finishes it.
void hold_pending_own_keys(Json& vault, SignInState& admin) {
    for (Json* person : people_of(vault)) {
        if (json::json_get_str(*person, "ownNextEscrow").empty()) continue;
        const std::string name = own_name_of(json::json_get_str(*person, "id"));
        if (admin.next_keys.count(name)) continue;
        if (auto pending = open_own_next_escrow(*person, admin)) admin.next_keys.emplace(name, std::move(*pending));
    }
}

// The current own keys of the people whose own key is being replaced, from their escrows: the
// admin holds no one's own key but their own, and needs each to open that person's files.
std::map<std::string, SecretBytes> current_own_keys(Json& vault, const SignInState& admin) {
    std::map<std::string, SecretBytes> keys;
    for (Json* person : people_of(vault)) {
        const std::string name = own_name_of(json::json_get_str(*person, "id"));
        if (!admin.next_keys.count(name)) continue;
        if (auto own = open_own_escrow(*person, admin)) keys.emplace(name, std::move(*own));
    }
    return keys;
}

// The pending own keys become each person's "own" and "ownEscrow"; the pending forms go.
Result<void> promote_own_keys(Json& vault, const SignInState& admin) {
    for (const auto& [name, key] : admin.next_keys) {
        if (!starts_with(name, key_name::own_prefix)) continue;
        Json* person = person_entry(vault, std::string_view(name).substr(key_name::own_prefix.size()));
        if (!person) continue;
        if (!admin.audit) return fail(std::string(msg::only_admin));
        auto person_public = decode_public_key(json::json_get_str(*person, "public"));
        if (!person_public) return person_public.error();
        (*person)["own"] = seal_key_to(*person_public, key.view());
        (*person)["ownEscrow"] = seal_key_to(admin.audit->public_key, key.view());
        person->erase("ownNextEscrow");
    }
    return {};
}

// Everyone whose own key the audit key opened gets a fresh pending one: whoever lost the audit key
// could open all of them.
void add_pending_own_keys(Json& vault, SignInState& admin, std::vector<std::string>& added) {
    for (Json* person : people_of(vault)) {
        const std::string name = own_name_of(json::json_get_str(*person, "id"));
        if (admin.next_keys.count(name) || !open_own_escrow(*person, admin)) continue;
        admin.next_keys.emplace(name, SecretBytes::random(key_bytes));
        added.push_back(name);
    }
}

// An earlier change was finished on vault.json as it stood on disk; the caller's copy takes the
// own keys that finishing promoted, or it would grant and escrow the replaced ones again.
void take_own_keys(Json& vault, Json& finished) {
    for (Json* person : people_of(vault)) {
        const Json* done = person_entry(finished, json::json_get_str(*person, "id"));
        if (!done) continue;
        for (const char* field : {"own", "ownEscrow", "ownNextEscrow"}) {
            if (done->contains(field)) (*person)[field] = (*done)[field];
            else person->erase(field);
        }
    }
}

// The lost names without "next:", each once.
std::set<std::string> rotated_names(const std::vector<std::string>& lost) {
    std::set<std::string> names;
    for (std::string_view name : lost) {
        if (starts_with(name, key_name::next_prefix)) name.remove_prefix(key_name::next_prefix.size());
        names.emplace(name);
    }
    return names;
}

// The folders whose .bin files are sealed envelopes, in the order they are sealed again.
constexpr std::string_view sealed_roots[] = {"data", "templates", "media", "backups"};

// Depth first in byte order of the names. Links are not followed: everything the application
// writes is a plain file or folder, and a link could lead outside the data folder.
Result<void> collect_bin_files(const fs::path& folder, std::vector<fs::path>& out) {
    auto listing = files::list_folder(folder);
    if (files::is_missing(listing)) return {};
    if (!listing) return listing.error();
    for (const files::Named& entry : *listing) {
        const fs::path path = folder / entry.name;
        if (entry.is_folder) {
            if (auto deeper = collect_bin_files(path, out); !deeper) return deeper;
        } else if (entry.is_file && path.extension() == ".bin") {
            out.push_back(path);
        }
    }
    return {};
}

// The signed part of an envelope: header, line feed, sealed bytes.
Bytes signed_message(const SealedFile& file) {
    const std::string header = sealed_header(file.kind, file.id, file.key_name);
    Bytes message(header.begin(), header.end());
    message.push_back('\n');
    message.insert(message.end(), file.sealed.begin(), file.sealed.end());
    return message;
}

// The same sealed bytes under a new signature, written as every envelope is.
Bytes resigned_envelope(SealedFile file, const SigningKey& signer) {
    file.signature = sign_detached(signer, signed_message(file));
    const Json envelope{{"data", base64_encode(file.sealed)}, {"id", file.id},   {"key", file.key_name},
                        {"kind", file.kind},                  {"sig", base64_encode(file.signature)}, {"v", 1}};
    const std::string text = json::dump_compact(envelope);
    return Bytes(text.begin(), text.end());
}

// One file sealed again (or only signed anew). Nothing written for a file that is not a sealed
// envelope of this vault, or that no pending key concerns.
Result<void> reseal_file(const fs::path& path, const SignInState& admin,
                         const std::map<std::string, SecretBytes>& current_own, const SigningKey& signer,
                         const std::vector<Bytes>& verifying_keys) {
    auto read = files::read_all(path);
    if (!read) return read.error();
    auto file = sealed_file_parse(*read, "A file");
    if (!file || !sealed_file_signature_ok(*file, verifying_keys)) return {};
    Bytes envelope;
    if (const auto next = admin.next_keys.find(file->key_name); next != admin.next_keys.end()) {
        const std::string header = sealed_header(file->kind, file->id, file->key_name);
        std::optional<Bytes> plain;
        std::vector<const SecretBytes*> keys = candidate_keys(admin, file->key_name);
        if (const auto own = current_own.find(file->key_name); own != current_own.end()) keys.push_back(&own->second);
        for (const SecretBytes* key : keys)
            if (auto opened = aead_open(*key, file->sealed, as_view(header))) {
                plain = std::move(*opened);
                break;
            }
        if (!plain) return fail("Could not re-encrypt " + path.string() + ".");
        envelope = seal_file(file->kind, file->id, file->key_name, next->second, signer, *plain);
        memzero(*plain);
    } else if (admin.signing_next) {
        envelope = resigned_envelope(std::move(*file), signer);
    } else {
        return {};
    }
    return files::write_file_atomic(path, envelope);
}

// The pending keys become the current ones.
void promote_pending_keys(SignInState& admin) {
    for (auto& [name, key] : admin.next_keys) {
        if (name == key_name::shared) {
            admin.shared = std::move(key);
        } else if (starts_with(name, key_name::issuer_prefix)) {
            admin.issuer_keys[name.substr(key_name::issuer_prefix.size())] = std::move(key);
        } else if (name == own_name_of(admin.id)) {
            admin.own = std::move(key);
            admin.own_name = name;
        }
    }
    admin.next_keys.clear();
    if (admin.signing_next) {
        admin.signing = std::move(admin.signing_next);
        admin.signing_next.reset();
    }
}

// What a rotation changed in the state before vault.json was saved, so a failed save can put the
// state back: keys that no saved vault.json grants must never be used to seal or sign.
struct StateUndo {
    std::optional<SigningKey> old_admin;
    Bytes old_admin_pub;
    bool audit_replaced = false;
    std::vector<std::string> new_next_names;
    bool new_signing_next = false;

    void apply(SignInState& admin) {
        if (old_admin) {
            admin.admin = std::move(old_admin);
            admin.admin_pub = old_admin_pub;
        }
        if (audit_replaced) {
            admin.audit = std::move(admin.earlier_audit.back());
            admin.earlier_audit.pop_back();
        }
        for (const std::string& name : new_next_names) admin.next_keys.erase(name);
        if (new_signing_next) admin.signing_next.reset();
    }
};

}  // namespace

Result<void> reseal_all(const fs::path& folder, SignInState& admin, Json& vault) {
    hold_pending_own_keys(vault, admin);
    if (!change_pending(admin)) return {};
    auto verifying_keys = vault_signing_keys(vault);
    if (!verifying_keys) return verifying_keys.error();
    std::vector<fs::path> paths;
    for (std::string_view root : sealed_roots)
        if (auto listed = collect_bin_files(folder / root, paths); !listed) return listed;
    const std::optional<SigningKey>& signer = admin.signing_next ? admin.signing_next : admin.signing;
    if (!signer) return fail(std::string(msg::only_admin));
    const std::map<std::string, SecretBytes> current_own = current_own_keys(vault, admin);
    for (const fs::path& path : paths)
        if (auto done = reseal_file(path, admin, current_own, *signer, *verifying_keys); !done) return done;
    if (auto promoted = promote_own_keys(vault, admin); !promoted) return promoted;
    promote_pending_keys(admin);
    return vault_regrant_save(folder, admin, vault);
}

Result<void> rotate_keys(const fs::path& folder, SignInState& admin, Json& vault,
                         const std::vector<std::string>& lost) {
    if (!admin.signing || !admin.audit || !admin.admin) return fail(std::string(msg::only_admin));
    const std::set<std::string> names = rotated_names(lost);
    const bool admin_lost = names.count(std::string(key_name::admin)) > 0;
    if (admin_lost && !(vault.contains("adminChain") && vault["adminChain"].is_array()))
        return fail(std::string(msg::vault_damaged));

    hold_pending_own_keys(vault, admin);
    if (!names.empty() && change_pending(admin)) {
        auto on_disk = load_vault_trusted(folder, admin);
        if (!on_disk) return on_disk.error();
        if (auto finished = reseal_all(folder, admin, *on_disk); !finished) return finished;
        take_own_keys(vault, *on_disk);
    }

    StateUndo undo;
    Json added_link;
    if (admin_lost) {
        SigningKey fresh = new_signing_key();
        const std::string pub = base64_encode(fresh.public_key);
        const std::string link_text = "admin:" + pub;
        added_link = Json{{"pub", pub}, {"sig", base64_encode(sign_detached(*admin.admin, as_view(link_text)))}};
        vault["adminChain"].push_back(added_link);
        undo.old_admin = std::move(admin.admin);
        undo.old_admin_pub = admin.admin_pub;
        admin.admin_pub = fresh.public_key;
        admin.admin = std::move(fresh);
    }
    if (names.count(std::string(key_name::audit))) {
        admin.earlier_audit.push_back(std::move(*admin.audit));
        admin.audit = new_box_key_pair();
        undo.audit_replaced = true;
        add_pending_own_keys(vault, admin, undo.new_next_names);
    }
    for (const std::string& name : names) {
        if (name != key_name::shared && !starts_with(name, key_name::issuer_prefix)) continue;
        if (!held_key(admin, name) || admin.next_keys.count(name)) continue;
        admin.next_keys.emplace(name, SecretBytes::random(key_bytes));
        undo.new_next_names.push_back(name);
    }
    if ((names.count(std::string(key_name::signing)) || names.count(std::string(key_name::signing_next))) &&
        !admin.signing_next) {
        admin.signing_next = new_signing_key();
        undo.new_signing_next = true;
    }

    if (auto saved = vault_regrant_save(folder, admin, vault); !saved) {
        undo.apply(admin);
        if (admin_lost) vault["adminChain"].erase(vault["adminChain"].size() - 1);
        return saved;
    }
    return reseal_all(folder, admin, vault);
}

Result<void> admin_key_upkeep(const fs::path& folder, SignInState& admin) {
    auto vault = load_vault_for_admin(folder, admin);
    if (!vault) return vault.error();
    bool someone_lacks_own = false;
    if (const auto people = vault->find("people"); people != vault->end() && people->is_array())
        for (const Json& person : *people)
            if (json::json_get_str(person, "own").empty() || json::json_get_str(person, "ownEscrow").empty())
                someone_lacks_own = true;
    if (someone_lacks_own) {
        if (auto saved = vault_regrant_save(folder, admin, *vault); !saved) return saved;
        if (admin.own.empty())
            if (const Json* entry = find_person_entry(*vault, admin.id); entry && admin.id != "recovery")
                if (auto own = open_own_escrow(*entry, admin)) {
                    admin.own = std::move(*own);
                    admin.own_name = std::string(key_name::own_prefix) + admin.id;
                }
    }
    return reseal_all(folder, admin, *vault);
}

}  // namespace tarnwick::vault
