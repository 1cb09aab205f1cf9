/*
 * Turns the keys an admin holds into sealed copies for the entries of the vault.
 * vault_regrant_save drives the work: rebuild_grants rewrites the public keys, replaces the grants
 * of each entry through build_grants, then sees to people's own keys and their escrow, after which
 * the vault is signed and saved. Changes are made in place in the caller's Json, so a failure part
 * way can leave it partly rewritten in memory, but nothing is then signed or saved.
 */
#include "vault/grants.hpp"

#include <optional>
#include <string>
#include <vector>

#include "vault/keys.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace {

// Filters the pending keys for build_grants. Pending own keys ("own:<id>") fail both tests, which
// keeps one person's replacement key out of everybody else's grants; grant_pending_own_key hands
// it to its owner alone.
bool is_issuer_name_covered(std::string_view name, const Json& issuers) {
    if (name == key_name::shared) return true;
    if (name.substr(0, key_name::issuer_prefix.size()) != key_name::issuer_prefix) return false;
    return issuers_cover(issuers, name.substr(key_name::issuer_prefix.size()));
}

// The pointers lead into the vault's own array, so that edits through them change the vault; the
// array must not grow or shrink while they are in use. Elements that are not objects are passed
// over and stay as they are.
std::vector<Json*> people_of(Json& vault) {
    std::vector<Json*> people;
    if (auto list = vault.find("people"); list != vault.end() && list->is_array())
        for (Json& person : *list)
            if (person.is_object()) people.push_back(&person);
    return people;
}

Json* recovery_of(Json& vault) {
    auto recovery = vault.find("recovery");
    return recovery != vault.end() && recovery->is_object() ? &*recovery : nullptr;
}

bool lacks(const Json& entry, const char* key) { return json::json_get_str(entry, key).empty(); }

// After the audit key was replaced, an own key escrowed to a retired audit key is sealed again
// to the current one, so the escrow never depends on a key that is being phased out.
void reseal_escrow_to_current_audit_key(Json& entry, const SignInState& admin) {
    if (admin.earlier_audit.empty()) return;
    auto box = vault_base64_decode(json::json_get_str(entry, "ownEscrow"));
    // An escrow that is bad base64, already opens with the current audit key, or opens with no
    // held key at all is left untouched.
    if (!box || box_open(*admin.audit, *box)) return;
    if (auto own = open_own_escrow(entry, admin)) entry["ownEscrow"] = seal_key_to(admin.audit->public_key, own->view());
}

std::string pending_own_grant_name(const Json& entry) {
    return std::string(key_name::next_prefix) + std::string(key_name::own_prefix) + json::json_get_str(entry, "id");
}

// The replacement of a person's own key while a change is pending: the one the admin holds, else
// the one in escrow.
std::optional<SecretBytes> pending_own_key(const Json& entry, const SignInState& admin) {
    const std::string name = std::string(key_name::own_prefix) + json::json_get_str(entry, "id");
    // next_keys is keyed by the plain name, here "own:<id>"; the "next:" prefix belongs to grant
    // names only.
    if (const auto held = admin.next_keys.find(name); held != admin.next_keys.end())
        return SecretBytes::copy_of(held->second.view());
    return open_own_next_escrow(entry, admin);
}

// Grants the pending own key to its owner, sealed to their current public key (a password reset
// gives a new one), and escrows it to the current audit key.
void grant_pending_own_key(Json& entry, ByteView person_public, const SignInState& admin) {
    if (auto pending = pending_own_key(entry, admin)) {
        entry["grants"][pending_own_grant_name(entry)] = seal_key_to(person_public, pending->view());
        entry["ownNextEscrow"] = seal_key_to(admin.audit->public_key, pending->view());
    }
}

}  // namespace

Json build_grants(ByteView person_public, std::string_view role, const Json& issuers, const SignInState& granter) {
    Json grants = Json::object();
    auto grant = [&](std::string name, ByteView key) { grants[std::move(name)] = seal_key_to(person_public, key); };
    if (!granter.shared.empty()) grant(std::string(key_name::shared), granter.shared.view());
    // A granter can pass on only what it holds: an issuer that is covered but whose key is missing
    // here gets no grant and no error.
    for (const auto& [id, key] : granter.issuer_keys)
        if (issuers_cover(issuers, id)) grant(std::string(key_name::issuer_prefix) + id, key.view());
    for (const auto& [name, key] : granter.next_keys)
        if (is_issuer_name_covered(name, issuers)) grant(std::string(key_name::next_prefix) + name, key.view());
    if (role != "viewer") {
        if (granter.signing) grant(std::string(key_name::signing), granter.signing->seed.view());
        if (granter.signing_next) grant(std::string(key_name::signing_next), granter.signing_next->seed.view());
    }
    if (role == "admin") {
        if (granter.audit) grant(std::string(key_name::audit), granter.audit->secret.view());
        // The number is the position in earlier_audit, counted from 0, so two retired keys become
        // n = 0 and n = 1.
        for (std::size_t n = 0; n < granter.earlier_audit.size(); ++n)
            grant(std::string(key_name::audit_old_prefix) + std::to_string(n), granter.earlier_audit[n].secret.view());
        if (granter.admin) grant(std::string(key_name::admin), granter.admin->seed.view());
    }
    return grants;
}

Result<void> rebuild_grants(Json& vault, const SignInState& admin) {
    if (!admin.signing || !admin.audit || !admin.admin) return fail(std::string(msg::only_admin));
    Json public_keys{{"signing", base64_encode(admin.signing->public_key)},
                     {"audit", base64_encode(admin.audit->public_key)},
                     {"admin", base64_encode(admin.admin->public_key)}};
    if (admin.signing_next) public_keys["signingNext"] = base64_encode(admin.signing_next->public_key);
    // Replaces the whole object, so an old "signingNext" disappears once no next signing key is
    // held.
    vault["public"] = std::move(public_keys);

    const std::vector<Json*> people = people_of(vault);
    std::vector<Json*> entries = people;
    if (Json* recovery = recovery_of(vault)) entries.push_back(recovery);
    for (Json* entry : entries) {
        auto person_public = decode_public_key(json::json_get_str(*entry, "public"));
        if (!person_public) return person_public.error();
        // Missing "issuers" becomes null, which covers no issuer.
        const Json issuers = entry->contains("issuers") ? (*entry)["issuers"] : Json();
        (*entry)["grants"] = build_grants(*person_public, json::json_get_str(*entry, "role"), issuers, admin);
    }
    // The recovery entry has no own key: it is nobody's private space.
    for (Json* entry : people) {
        // This loop has to follow the one above: that one replaces the whole "grants" object, and
        // a pending own grant added earlier would be lost.
        auto person_public = decode_public_key(json::json_get_str(*entry, "public"));
        if (!person_public) return person_public.error();
        if (!lacks(*entry, "own") && !lacks(*entry, "ownEscrow")) {
            reseal_escrow_to_current_audit_key(*entry, admin);
            grant_pending_own_key(*entry, *person_public, admin);
            continue;
        }
        const SecretBytes own = SecretBytes::random(key_bytes);
        (*entry)["own"] = seal_key_to(*person_public, own.view());
        (*entry)["ownEscrow"] = seal_key_to(admin.audit->public_key, own.view());
        // The fresh key also supersedes any pending replacement. Left in place, the old escrow
        // would be granted as the next own key at a later rebuild.
        entry->erase("ownNextEscrow");
    }
    return {};
}

Result<void> vault_regrant_save(const std::filesystem::path& folder, const SignInState& admin, Json& vault) {
    // Must succeed first: it establishes that admin.admin is set, which the next line
    // dereferences, and the signature has to be made over the rebuilt content.
    if (auto rebuilt = rebuild_grants(vault, admin); !rebuilt) return rebuilt;
    sign_vault(vault, *admin.admin);
    return save_vault(folder, vault);
}

}  // namespace tarnwick::vault
