/*
 * Reads, checks, signs and writes vault.json. Loading parses the text and checks its shape; the
 * trusted variants then verify the signature with the admin key held by the sign-in state, not
 * with one named in the file. Signing and verifying both reduce the vault to the same signed form
 * and its canonical bytes, so they have to change together. A change is made in memory, signed,
 * then saved; saving does not sign, so a stale signature would be written as it is.
 */
#include "vault/vault_file.hpp"

#include "shared/files.hpp"
#include "vault/folder_state.hpp"
#include "vault/json_numbers.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::vault {

namespace {

Error untrusted() { return fail(std::string(msg::vault_untrusted)); }

// The signature covers these bytes, not the file's text, so save_vault may indent the JSON without
// breaking it.
Bytes canonical_bytes(const Json& value) {
    const std::string text = json::canonical_json(value);
    return Bytes(text.begin(), text.end());
}

bool is_version_one(const Json& vault) {
    const auto it = vault.find("version");
    // The type is checked before get, which throws on a value that is not a number or boolean.
    return it != vault.end() && is_non_negative_integer(*it) && it->get<std::uint64_t>() == 1;
}

}  // namespace

Result<Json> load_vault(const std::filesystem::path& folder) {
    auto text = files::read_all_text(vault_file_path(folder));
    if (!text) return fail("Could not read the vault: " + files::error_text(text.error()));
    Json vault = Json::parse(*text, nullptr, false);
    if (vault.is_discarded()) return fail(std::string(msg::vault_damaged));
    if (!vault.is_object() || json::json_get_str(vault, "format") != vault_format || !is_version_one(vault))
        return fail(std::string(msg::vault_newer));
    // "recovery" names the recovery entry: a person of that id could never be found or signed in.
    for (const Json& person : json::json_get_arr(vault, "people"))
        if (json::json_get_str(person, "id") == recovery_person_id) return fail(std::string(msg::vault_damaged));
    return vault;
}

Json signed_form(const Json& vault) {
    Json form = vault;
    // A signature can't cover itself; dropping it also lets sign_vault sign a vault that still
    // carries an old one.
    form.erase("signature");
    if (auto people = form.find("people"); people != form.end() && people->is_array()) {
        for (Json& person : *people) {
            // An entry that is not an object stays covered as it stands; erasing a key from it
            // would throw.
            if (!person.is_object()) continue;
            person.erase("salt");
            person.erase("keyring");
            person.erase("mustChange");
        }
    }
    if (auto recovery = form.find("recovery"); recovery != form.end() && recovery->is_object()) {
        recovery->erase("salt");
        recovery->erase("keyring");
    }
    return form;
}

Result<void> verify_vault_signature(const Json& vault, ByteView admin_pub) {
    if (!is_valid_ed25519_point(admin_pub)) return untrusted();
    auto signature = vault_base64_decode(json::json_get_str(vault, "signature"));
    if (!signature) return signature.error();
    if (signature->size() != signature_bytes) return untrusted();
    if (!verify_detached(admin_pub, *signature, canonical_bytes(signed_form(vault)))) return untrusted();
    return {};
}

// Finds the trusted key in the chain, then lets each key vouch for the next. With keys A, B, C and
// A trusted, B's signature is checked with A and C's with B, and C is returned if "public"."admin"
// names it too. Links before the trusted key are not checked; with C trusted no signature is, and
// just the last comparison remains.
Result<Bytes> walk_admin_chain(const Json& vault, ByteView trusted) {
    const std::vector<Json> chain = json::json_get_arr(vault, "adminChain");
    const std::string trusted_text = base64_encode(trusted);
    std::size_t at = 0;
    while (at < chain.size() && json::json_get_str(chain[at], "pub") != trusted_text) ++at;
    if (at == chain.size()) return untrusted();
    Bytes current(trusted.begin(), trusted.end());
    for (++at; at < chain.size(); ++at) {
        if (!is_valid_ed25519_point(current)) return untrusted();
        auto signature = vault_base64_decode(json::json_get_str(chain[at], "sig"));
        if (!signature) return signature.error();
        if (signature->size() != signature_bytes) return untrusted();
        const std::string pub_text = json::json_get_str(chain[at], "pub");
        if (!verify_detached(current, *signature, as_view("admin:" + pub_text))) return untrusted();
        auto next = decode_public_key(pub_text);
        if (!next) return next.error();
        current = std::move(*next);
    }
    const auto public_keys = vault.find("public");
    if (public_keys == vault.end() || json::json_get_str(*public_keys, "admin") != base64_encode(current))
        return untrusted();
    return current;
}

// The chain is not walked here: a vault signed by an admin key other than the state's is refused,
// even if the chain leads to that key.
Result<Json> load_vault_trusted(const std::filesystem::path& folder, const SignInState& state) {
    auto vault = load_vault(folder);
    if (!vault) return vault;
    if (auto verified = verify_vault_signature(*vault, state.admin_pub); !verified) return verified.error();
    return vault;
}

Result<Json> load_vault_for_admin(const std::filesystem::path& folder, const SignInState& state) {
    if (!signin_is_admin(state)) return fail(std::string(msg::only_admin));
    return load_vault_trusted(folder, state);
}

Result<std::vector<Bytes>> vault_signing_keys(const Json& vault) {
    std::vector<Bytes> keys;
    const auto public_keys = vault.find("public");
    // Must outlive the reference below, which points here when "public" is absent; the result is
    // then an empty list, not an error.
    const Json empty = Json::object();
    const Json& known = public_keys == vault.end() ? empty : *public_keys;
    for (std::string_view name : {key_name::signing, key_name::signing_next}) {
        const std::string text = json::json_get_str(known, name);
        if (text.empty()) continue;
        auto key = decode_public_key(text);
        if (!key) return key.error();
        if (!is_valid_ed25519_point(*key)) return fail(std::string(msg::vault_damaged));
        keys.push_back(std::move(*key));
    }
    return keys;
}

// The pointer leads into the vault passed in, so it holds as long as that object lives and its
// entries are not added, removed or reassigned.
const Json* find_person_entry(const Json& vault, std::string_view id) {
    if (!vault.is_object()) return nullptr;
    if (id == recovery_person_id) {
        const auto recovery = vault.find("recovery");
        return recovery != vault.end() && recovery->is_object() ? &*recovery : nullptr;
    }
    const auto people = vault.find("people");
    if (people == vault.end() || !people->is_array()) return nullptr;
    for (const Json& person : *people)
        if (json::json_get_str(person, "id") == id && person.is_object()) return &person;
    return nullptr;
}

Json* find_person_entry(Json& vault, std::string_view id) {
    // The cast to const picks the other overload; without it this would call itself without end.
    // Dropping const again is allowed because the caller's vault is not const.
    return const_cast<Json*>(find_person_entry(static_cast<const Json&>(vault), id));
}

void sign_vault(Json& vault, const SigningKey& admin) {
    vault["signature"] = base64_encode(sign_detached(admin, canonical_bytes(signed_form(vault))));
}

Result<void> save_vault(const std::filesystem::path& folder, const Json& vault) {
    return files::write_file_atomic(vault_file_path(folder), files::as_bytes(json::dump_indented(vault, 2)));
}

}  // namespace tarnwick::vault
