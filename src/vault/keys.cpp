/*
 * Finds, opens and wraps the vault's keys, between the raw primitives and the Json entries that
 * store the results. A password is normalized, stretched by Argon2id, and the resulting key seals
 * the keyring kept in the person's entry beside its salt. Other keys travel as base64 sealed
 * boxes, opened with a box key pair. Lookups by name return pointers into a SignInState, which
 * must outlive them unchanged. The only state shared between calls is the mutex-guarded override
 * of the settings for new vaults.
 */
#include "vault/keys.hpp"

#include <utf8proc.h>

#include <cstdlib>
#include <mutex>

#include "vault/json_numbers.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::vault {

namespace {

// In field order: 65536 KiB (64 MiB) of memory, 3 passes, 1 lane. kdf_params also falls back to
// these, so changing them changes the key derived for any vault whose "kdf" lacks a usable value.
constexpr Argon2Settings default_kdf{65536, 3, 1};

struct KdfOverride {
    std::mutex mutex;
    std::optional<Argon2Settings> settings;
};

KdfOverride& kdf_override() {
    static KdfOverride value;
    return value;
}

std::uint64_t setting_or(const Json& kdf, const char* key, std::uint64_t fallback) {
    if (!kdf.is_object()) return fallback;
    const auto it = kdf.find(key);
    // Only the non-negative integer form counts: 1.5, -1, "3" and 3.0 all fall back.
    if (it == kdf.end() || !is_non_negative_integer(*it)) return fallback;
    return it->get<std::uint64_t>();
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

std::string owner_key_name(const std::optional<std::string>& person_id) {
    if (!person_id) return std::string(key_name::shared);
    return std::string(key_name::own_prefix) + *person_id;
}

// Current keys only; pending ones are left to the two functions below. An own key is found only
// under the state's own name, so asking for another person's gives null.
const SecretBytes* held_key(const SignInState& state, std::string_view name) {
    if (name == key_name::shared) return state.shared.empty() ? nullptr : &state.shared;
    if (state.own_name && name == *state.own_name) return &state.own;
    if (starts_with(name, key_name::issuer_prefix)) {
        const auto it = state.issuer_keys.find(std::string(name.substr(key_name::issuer_prefix.size())));
        if (it != state.issuer_keys.end()) return &it->second;
    }
    return nullptr;
}

// Prefers the pending key and falls back to the current one, the reverse of the order in
// candidate_keys.
const SecretBytes* signin_key(const SignInState& state, std::string_view name) {
    const auto next = state.next_keys.find(std::string(name));
    if (next != state.next_keys.end()) return &next->second;
    return held_key(state, name);
}

// Current key first, then the pending one, for callers that must try both; empty when neither is
// held.
std::vector<const SecretBytes*> candidate_keys(const SignInState& state, std::string_view name) {
    std::vector<const SecretBytes*> keys;
    if (const SecretBytes* current = held_key(state, name)) keys.push_back(current);
    const auto next = state.next_keys.find(std::string(name));
    if (next != state.next_keys.end()) keys.push_back(&next->second);
    return keys;
}

// Each setting falls back separately: {"m": 1024, "t": "3"} gives 1024 KiB, 3 passes and 1 lane,
// the last two from the defaults. A zero is a valid integer and is kept, leaving argon2id_derive
// to refuse it.
Argon2Settings kdf_params(const Json& kdf) {
    return {setting_or(kdf, "m", default_kdf.memory_kib), setting_or(kdf, "t", default_kdf.passes),
            setting_or(kdf, "p", default_kdf.lanes)};
}

Json new_vault_kdf() {
    Argon2Settings settings = default_kdf;
    {
        auto& o = kdf_override();
        std::lock_guard lock(o.mutex);
        if (o.settings) settings = *o.settings;
    }
    return Json{{"alg", "argon2id"}, {"m", settings.memory_kib}, {"p", settings.lanes}, {"t", settings.passes}};
}

// Passing nothing restores the defaults. Existing vaults are unaffected, since kdf_params does not
// look here.
void override_new_vault_kdf(std::optional<Argon2Settings> settings) {
    auto& o = kdf_override();
    std::lock_guard lock(o.mutex);
    o.settings = settings;
}

Result<SecretBytes> derive_password_key(std::string_view password, ByteView salt, const Argon2Settings& settings) {
    return argon2id_derive(password, salt, settings);
}

// The composed form comes first, then the typed bytes if they differ. An "e" followed by a
// combining acute (3 bytes) gives the 2-byte "é" and then the original; text already composed
// gives one form. Invalid UTF-8 gives the typed bytes alone, so the list is never empty and
// front() is always valid. The strings hold the password, and the caller has to wipe them.
std::vector<std::string> password_forms(std::string_view typed) {
    std::vector<std::string> forms;
    utf8proc_uint8_t* composed = nullptr;
    const utf8proc_ssize_t length =
        utf8proc_map(reinterpret_cast<const utf8proc_uint8_t*>(typed.data()), static_cast<utf8proc_ssize_t>(typed.size()),
                     &composed, static_cast<utf8proc_option_t>(UTF8PROC_STABLE | UTF8PROC_COMPOSE));
    if (length >= 0) {
        forms.emplace_back(reinterpret_cast<const char*>(composed), static_cast<std::size_t>(length));
        memzero({composed, static_cast<std::size_t>(length)});
    }
    // Also reached after a failed mapping, where the pointer is null and free does nothing.
    std::free(composed);
    if (forms.empty() || forms.front() != typed) forms.emplace_back(typed);
    return forms;
}

// Each sealed box uses a fresh ephemeral key, so sealing the same key twice gives different text;
// comparing two results says nothing about the keys inside.
std::string seal_key_to(ByteView public_key, ByteView key) { return base64_encode(box_seal(public_key, key)); }

Result<SecretBytes> open_sealed_key(const BoxKeyPair& person, std::string_view box_base64) {
    auto box = vault_base64_decode(box_base64);
    if (!box) return box.error();
    auto content = box_open(person, *box);
    if (!content) return fail(std::string(msg::key_not_opened));
    return std::move(*content);
}

// Taken by value, so a key of the wrong length is wiped when this returns the error.
Result<SecretBytes> check_key_length(SecretBytes key) {
    if (key.size() != key_bytes) return fail(std::string(msg::key_wrong_length));
    return key;
}

Result<Bytes> check_key_length(Bytes key) {
    if (key.size() != key_bytes) return fail(std::string(msg::key_wrong_length));
    return key;
}

Result<Bytes> decode_public_key(std::string_view base64) {
    auto bytes = vault_base64_decode(base64);
    if (!bytes) return bytes.error();
    return check_key_length(std::move(*bytes));
}

// Keeps absent apart from damaged: a missing or non-string grant is an empty optional, while one
// that is present but does not decode, open or have the right length is an error.
Result<std::optional<SecretBytes>> open_grant_key(const Json& grants, std::string_view name, const BoxKeyPair& person) {
    if (!grants.is_object()) return std::optional<SecretBytes>{};
    const auto it = grants.find(name);
    if (it == grants.end() || !it->is_string()) return std::optional<SecretBytes>{};
    auto opened = open_sealed_key(person, it->get_ref<const std::string&>());
    if (!opened) return opened.error();
    auto key = check_key_length(std::move(*opened));
    if (!key) return key.error();
    return std::optional<SecretBytes>(std::move(*key));
}

// The text "all" covers every id, but only as a plain string; inside an array it is an id like any
// other. Null or another type covers none.
bool issuers_cover(const Json& issuers, std::string_view id) {
    if (issuers.is_string()) return issuers.get_ref<const std::string&>() == "all";
    if (!issuers.is_array()) return false;
    for (const Json& element : issuers)
        if (element.is_string() && element.get_ref<const std::string&>() == id) return true;
    return false;
}

std::vector<std::string> vault_issuer_ids(const Json& vault) {
    std::vector<std::string> ids;
    for (const Json& element : json::json_get_arr(vault, "issuers"))
        if (element.is_string()) ids.push_back(element.get<std::string>());
    return ids;
}

// Binds a keyring to its person: opening it needs the same id, so a keyring copied into another
// entry does not open there.
std::string keyring_associated_data(std::string_view person_id) { return "keyring:" + std::string(person_id); }

Bytes wrap_keyring(const SecretBytes& password_key, std::string_view person_id, ByteView secret, ByteView admin_pub) {
    // Built by hand into wiped memory: both values are base64 and the keys are fixed, so this is
    // already the compact JSON text with its keys in byte-wise order.
    const std::string admin_text = base64_encode(admin_pub);
    const SecretBytes secret_text = base64_encode_secret(secret);
    constexpr std::string_view a = R"({"adminPub":")", b = R"(","secret":")", c = R"("})";
    // The buffer cannot grow, so this sum must match the pieces copied below. With two 32-byte
    // keys, 44 base64 characters each, it is 13 + 44 + 12 + 44 + 2 = 115 bytes.
    SecretBytes text(a.size() + admin_text.size() + b.size() + secret_text.size() + c.size());
    std::uint8_t* at = text.data();
    for (ByteView piece : {as_view(a), as_view(admin_text), as_view(b), secret_text.view(), as_view(c)}) {
        std::copy(piece.begin(), piece.end(), at);
        at += piece.size();
    }
    return aead_seal(password_key, as_view(keyring_associated_data(person_id)), text.view());
}

// The entry must already have its final "id", which is bound into the keyring. The settings are
// not stored here; the caller has to keep them where sign-in will read them, or the same key
// cannot be derived again.
Result<void> set_password(Json& entry, ByteView secret, ByteView admin_pub, std::string_view password,
                          const Argon2Settings& settings) {
    Bytes salt(16);
    random_bytes(salt);
    std::vector<std::string> forms = password_forms(password);
    auto password_key = derive_password_key(forms.front(), salt, settings);
    // Wiped before the result is checked, so a failed derivation leaves no copies either.
    for (std::string& form : forms) wipe_text(form);
    if (!password_key) return password_key.error();
    const Bytes keyring = wrap_keyring(*password_key, json::json_get_str(entry, "id"), secret, admin_pub);
    // Salt and keyring change together and only after the derivation succeeded; on an error the
    // entry keeps its old, matching pair.
    entry["salt"] = base64_encode(salt);
    entry["keyring"] = base64_encode(keyring);
    return {};
}

namespace {

// Tries the current audit key, then the retired ones, so an escrow not yet sealed again still
// opens. Bad base64, no matching key and a wrong length all give nothing, without saying which.
std::optional<SecretBytes> open_escrow(const Json& entry, const char* field, const SignInState& state) {
    auto box = vault_base64_decode(json::json_get_str(entry, field));
    if (!box) return std::nullopt;
    std::vector<const BoxKeyPair*> audit_keys;
    if (state.audit) audit_keys.push_back(&*state.audit);
    for (const BoxKeyPair& earlier : state.earlier_audit) audit_keys.push_back(&earlier);
    for (const BoxKeyPair* keys : audit_keys) {
        if (auto content = box_open(*keys, *box)) {
            if (content->size() != key_bytes) return std::nullopt;
            return std::move(*content);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<SecretBytes> open_own_escrow(const Json& entry, const SignInState& state) {
    return open_escrow(entry, "ownEscrow", state);
}

std::optional<SecretBytes> open_own_next_escrow(const Json& entry, const SignInState& state) {
    return open_escrow(entry, "ownNextEscrow", state);
}

}  // namespace tarnwick::vault
