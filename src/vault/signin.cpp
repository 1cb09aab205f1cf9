/*
 * Turns a password and the folder's vault.json into a sign-in state holding the keys that person
 * may use. The password opens the keyring, the keyring supplies the person's secret and a trusted
 * admin key, and from that admin key the chain and the signature of the vault are checked before a
 * grant is opened. An error on the way returns no state at all. The rest counts failed sign-ins,
 * turns the count into a waiting time, and tells an open sign-in whether its keys have since been
 * replaced.
 */
#include "vault/signin.hpp"

#include <algorithm>
#include <memory>

#include "vault/keys.hpp"
#include "vault/people.hpp"
#include "vault/rights.hpp"
#include "vault/seal.hpp"
#include "vault/secret_json.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace {

// The entry with this id is opened by one normalized code instead of password forms, has its own
// failure message, and is given no own key.
constexpr std::string_view recovery_id = "recovery";

// `person` opens the grants. `admin_pub` is the admin key trusted when the keyring was written,
// and the point the admin chain is walked from.
struct Keyring {
    BoxKeyPair person;
    Bytes admin_pub;
};

// The keyring's text opened with the first form of the password that opens it, and that form's
// password key (kept to renew the keyring). Every other key made is wiped.
struct OpenedKeyring {
    SecretBytes password_key;
    SecretBytes text;
};

Result<OpenedKeyring> open_keyring_text(const std::vector<std::string>& forms, const Bytes& salt, const Json& kdf,
                                        std::string_view person, const Json& entry) {
    // Decoded on the first pass and kept for the other forms.
    std::optional<Bytes> sealed;
    for (const std::string& form : forms) {
        auto password_key = derive_password_key(form, salt, kdf_params(kdf));
        if (!password_key) return password_key.error();
        if (!sealed) {
            auto decoded = vault_base64_decode(json::json_get_str(entry, "keyring"));
            if (!decoded) return decoded.error();
            sealed = std::move(*decoded);
        }
        // The person's id goes into the associated data, which ties the keyring to its entry.
        auto text = aead_open_secret(*password_key, *sealed, as_view(keyring_associated_data(person)));
        if (text) return OpenedKeyring{std::move(*password_key), std::move(*text)};
        password_key->wipe();
    }
    // The reason a form did not open the keyring is dropped, so a keyring with altered bytes is
    // reported like a wrong password.
    return fail(std::string(person == recovery_id ? msg::wrong_recovery_key : msg::wrong_password));
}

// The keyring's fields, parsed in memory that is wiped when freed.
Result<Keyring> read_keyring(const SecretBytes& text) {
    // The values come back in the order of these names: index 0 is the admin key, index 1 the
    // secret.
    auto fields = parse_secret_fields(text.text(), {"adminPub", "secret"});
    if (!fields) return fail(std::string(msg::vault_damaged_plain));
    auto secret = vault_base64_decode_secret((*fields)[1].text());
    if (!secret) return secret.error();
    auto checked_secret = check_key_length(std::move(*secret));
    if (!checked_secret) return checked_secret.error();
    auto admin_pub = decode_public_key((*fields)[0].text());
    if (!admin_pub) return admin_pub.error();
    return Keyring{box_key_pair_from_secret(checked_secret->view()), std::move(*admin_pub)};
}

// The admin key changed since this keyring was written: the same secret under the same password
// key now trusts the current admin key. "keyring" is outside the signature, so no admin key is
// needed to save it.
Result<void> renew_keyring(const std::filesystem::path& folder, Json& vault, std::string_view person,
                           const SecretBytes& password_key, const Keyring& keyring, ByteView current_admin) {
    // Not null: the only caller has already found this person in the same vault.
    Json* entry = find_person_entry(vault, person);
    // Salt and key derivation settings stay as they are, so the same password opens the new
    // keyring.
    const Bytes sealed = wrap_keyring(password_key, person, keyring.person.secret.view(), current_admin);
    (*entry)["keyring"] = base64_encode(sealed);
    return save_vault(folder, vault);
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Without a seed the person simply lacks that grant, which is not an error. The seed is taken by
// value, so it is gone when this returns.
std::optional<SigningKey> signing_key_of(std::optional<SecretBytes> seed) {
    if (!seed) return std::nullopt;
    return signing_key_from_seed(seed->view());
}

// Grants whose names carry an issuer id or a key name. A grant that is not a text never comes
// from this program (grants are signed); it stops the sign-in like one that does not open.
Result<void> open_named_grants(const Json& grants, const BoxKeyPair& person, SignInState& state) {
    // "issuer:7" is stored among the issuer keys as "7", and "next:shared" among the pending keys
    // as "shared". "next:issuer:7" is pending too, under "issuer:7", because only the start of the
    // name decides.
    for (const auto& [name, value] : grants.items()) {
        std::map<std::string, SecretBytes>* into = nullptr;
        std::string_view rest;
        if (starts_with(name, key_name::issuer_prefix)) {
            into = &state.issuer_keys;
            rest = std::string_view(name).substr(key_name::issuer_prefix.size());
        } else if (starts_with(name, key_name::next_prefix)) {
            into = &state.next_keys;
            rest = std::string_view(name).substr(key_name::next_prefix.size());
        } else {
            // Grants with fixed names and the numbered earlier audit keys are opened by the other
            // functions.
            continue;
        }
        if (!value.is_string()) return fail(std::string(msg::key_not_opened));
        auto key = open_grant_key(grants, name, person);
        if (!key) return key.error();
        // The inner optional is filled, since the name comes from the grants being walked.
        into->insert_or_assign(std::string(rest), std::move(**key));
    }
    return {};
}

Result<void> open_role_grants(const Json& grants, const BoxKeyPair& person, SignInState& state) {
    // Earlier audit keys are numbered from 0 without gaps, and the first missing number ends the
    // search: with 0, 1 and 3 present, 3 would not be read.
    for (std::size_t n = 0;; ++n) {
        auto key = open_grant_key(grants, std::string(key_name::audit_old_prefix) + std::to_string(n), person);
        if (!key) return key.error();
        if (!*key) break;
        state.earlier_audit.push_back(box_key_pair_from_secret((*key)->view()));
    }
    auto signing = open_grant_key(grants, key_name::signing, person);
    if (!signing) return signing.error();
    auto signing_next = open_grant_key(grants, key_name::signing_next, person);
    if (!signing_next) return signing_next.error();
    auto audit = open_grant_key(grants, key_name::audit, person);
    if (!audit) return audit.error();
    auto admin = open_grant_key(grants, key_name::admin, person);
    if (!admin) return admin.error();
    // Reached only when all four grants were read without an error. One the person does not have
    // leaves its member empty, while one that fails to open has already stopped the sign-in.
    state.signing = signing_key_of(std::move(*signing));
    state.signing_next = signing_key_of(std::move(*signing_next));
    if (*audit) state.audit = box_key_pair_from_secret((*audit)->view());
    state.admin = signing_key_of(std::move(*admin));
    return {};
}

// Needs `state.person` to be set, as every grant is opened with that key pair.
Result<void> open_grants(const Json& entry, std::string_view person, SignInState& state) {
    const Json empty = Json::object();
    const auto found = entry.find("grants");
    // Missing grants, or grants that are not an object, count as none, so the sign-in then ends at
    // the shared key below.
    const Json& grants = found != entry.end() && found->is_object() ? *found : empty;
    auto shared = open_grant_key(grants, key_name::shared, state.person);
    if (!shared) return shared.error();
    // The shared key is the one grant nobody can sign in without.
    if (!*shared) return fail(std::string(msg::no_access_to_data));
    state.shared = std::move(**shared);
    if (auto named = open_named_grants(grants, state.person, state); !named) return named;
    if (auto role = open_role_grants(grants, state.person, state); !role) return role;
    const std::string own = json::json_get_str(entry, "own");
    // A person without an own key yet still signs in; the state then just has none.
    if (person != recovery_id && !own.empty()) {
        auto opened = open_sealed_key(state.person, own);
        if (!opened) return opened.error();
        auto key = check_key_length(std::move(*opened));
        if (!key) return key.error();
        state.own_name = std::string(key_name::own_prefix) + std::string(person);
        state.own = std::move(*key);
    }
    return {};
}

void fill_person(const Json& entry, const Json& vault, std::string_view person, SignInState& state) {
    state.id = std::string(person);
    state.name = json::json_get_str(entry, "name");
    state.role = json::json_get_str(entry, "role");
    state.rights = person_rights(state.role, entry.contains("rights") ? entry["rights"] : Json());
    // Only the exact text "all" counts; any other value leaves this false.
    state.all_issuers = entry.contains("issuers") && entry["issuers"] == "all";
    // The type is checked before the value is taken, because get<bool> throws on a value of
    // another type.
    state.must_change = entry.contains("mustChange") && entry["mustChange"].is_boolean() && entry["mustChange"].get<bool>();
    state.workspace = json::json_get_str(vault, "workspace");
}

}  // namespace

Result<SignInStatePtr> open_vault_keys(const std::filesystem::path& folder, std::string_view person,
                                       std::string_view password, FolderWrites writes) {
    auto vault = load_vault(folder);
    if (!vault) return vault.error();
    const Json* found = find_person_entry(*vault, person);
    if (!found) return fail(std::string(msg::unknown_person));
    // A copy, because renewing the keyring below changes the vault this pointer leads into.
    const Json entry = *found;

    auto salt = vault_base64_decode(json::json_get_str(entry, "salt"));
    if (!salt) return salt.error();
    const auto kdf = vault->contains("kdf") ? (*vault)["kdf"] : Json();
    std::vector<std::string> forms = person == recovery_id ? std::vector<std::string>{normalize_recovery_code(password)}
                                                           : password_forms(password);
    auto opened = open_keyring_text(forms, *salt, kdf, person, entry);
    // Wiped before the result is looked at, so the password forms do not outlive a failed attempt
    // either.
    for (std::string& form : forms) wipe_text(form);
    if (!opened) return opened.error();
    SecretBytes* password_key = &opened->password_key;
    auto keyring = read_keyring(opened->text);
    if (!keyring) return keyring.error();

    // Trust starts from the admin key sealed in the keyring, not from anything vault.json says of
    // itself. Salt, derivation settings and keyring had to be read before this check; grants, role
    // and rights are used only after it.
    auto admin_key = walk_admin_chain(*vault, keyring->admin_pub);
    if (!admin_key) return admin_key.error();
    if (auto verified = verify_vault_signature(*vault, *admin_key); !verified) return verified.error();
    // Writes only when allowed and when the chain led to a newer admin key. A failed save fails
    // the sign-in.
    if (writes == FolderWrites::allowed && !equal_constant_time(*admin_key, keyring->admin_pub))
        if (auto renewed = renew_keyring(folder, *vault, person, *password_key, *keyring, *admin_key); !renewed)
            return renewed.error();
    // Not earlier, since renewing the keyring still needs this key.
    password_key->wipe();

    auto state = std::make_unique<SignInState>();
    // Moved in before the grants are opened, which read the key pair from the state.
    state->person = std::move(keyring->person);
    // The current admin key, not the keyring's older one: later checks walk the chain from here.
    state->admin_pub = std::move(*admin_key);
    if (auto opened = open_grants(entry, person, *state); !opened) return opened.error();
    fill_person(entry, *vault, person, *state);
    return state;
}

// The count is shared between threads, so even reading it takes the lock.
unsigned SignInFailures::count() const {
    std::lock_guard lock(mutex_);
    return count_;
}

void SignInFailures::add_one() {
    std::lock_guard lock(mutex_);
    ++count_;
}

void SignInFailures::reset() {
    std::lock_guard lock(mutex_);
    count_ = 0;
}

// One counter for the whole process, created on first use; the language makes that first use safe
// between threads.
SignInFailures& signin_failures() {
    static SignInFailures failures;
    return failures;
}

// Failures 0 to 2 cost nothing, then 3 gives 1 second, 4 gives 2, 5 gives 4, 6 gives 8, 7 gives
// 16, and from 8 on 32 is cut to 30. Capping the power keeps the shift small however high the
// count goes. This only computes the time; the waiting is up to the caller.
std::chrono::seconds signin_delay(unsigned failures) {
    if (failures < 3) return std::chrono::seconds(0);
    const unsigned power = std::min(failures - 3, 5u);
    return std::chrono::seconds(std::min(1u << power, 30u));
}

// A vault that cannot be loaded answers false: being unreadable does not show that keys were
// replaced.
bool keys_replaced_elsewhere(const std::filesystem::path& folder, const SignInState& state) {
    if (state.id == recovery_id) return false;
    auto vault = load_vault(folder);
    return vault && keys_replaced_in(*vault, state);
}

bool keys_replaced_in(const Json& vault, const SignInState& state) {
    if (state.id == recovery_id) return false;
    // Walks from the admin key of this sign-in, so a later admin change is followed. A vault that
    // does not verify proves nothing and also answers false.
    auto admin = walk_admin_chain(vault, state.admin_pub);
    if (!admin || !verify_vault_signature(vault, *admin)) return false;
    const Json* entry = find_person_entry(vault, state.id);
    // The vault has verified by now, so a missing entry means the person was removed.
    if (!entry) return true;
    const Json empty = Json::object();
    const auto found = entry->find("grants");
    const Json& grants = found != entry->end() && found->is_object() ? *found : empty;
    auto shared = open_grant_key(grants, key_name::shared, state.person);
    // A shared grant that is gone, or no longer opens with the key pair held, counts as replaced.
    if (!shared || !*shared) return true;
    const ByteView now = (*shared)->view(), held = state.shared.view();
    // Given both ends of each range, std::equal also reports different lengths as unequal. Of all
    // the keys, only the shared one is compared.
    return !std::equal(now.begin(), now.end(), held.begin(), held.end());
}

}  // namespace tarnwick::vault
