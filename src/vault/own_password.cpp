/*
 * Replaces the password of a signed-in person by wrapping their existing secret again under a new
 * password key. change_own_password edits a freshly loaded copy of the vault: opens_keyring must
 * first prove the current password, then set_password replaces salt and keyring, and save_vault
 * writes the result. The key pair stays the same, so grants sealed to its public key still open.
 */
#include "vault/own_password.hpp"

#include "vault/keys.hpp"
#include "vault/people.hpp"
#include "vault/seal.hpp"
#include "vault/signin.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace {

constexpr std::string_view recovery_id = "recovery";

// Whether a form of `current` (`password_forms`) opens the keyring of `entry`; every password
// key and the opened keyring are wiped either way.
Result<bool> opens_keyring(const Json& entry, std::string_view person, std::string_view current,
                           const Argon2Settings& kdf) {
    auto salt = vault_base64_decode(json::json_get_str(entry, "salt"));
    if (!salt) return salt.error();
    auto keyring = vault_base64_decode(json::json_get_str(entry, "keyring"));
    if (!keyring) return keyring.error();
    std::vector<std::string> forms = password_forms(current);
    Result<bool> opens = false;
    for (const std::string& form : forms) {
        auto password_key = derive_password_key(form, *salt, kdf);
        if (!password_key) {
            opens = password_key.error();
            // Leaves by break, not return, so that the typed forms are still wiped below.
            break;
        }
        auto opened = aead_open_secret(*password_key, *keyring, as_view(keyring_associated_data(person)));
        password_key->wipe();
        if (!opened) continue;
        opened->wipe();
        opens = true;
        break;
    }
    for (std::string& form : forms) wipe_text(form);
    return opens;
}

}  // namespace

Result<void> change_own_password(const std::filesystem::path& folder, SignInState& state, std::string_view current,
                                 std::string_view password) {
    if (state.id == recovery_id) return fail(std::string(msg::recovery_password));
    if (auto length = check_password_length(password); !length) return length;
    auto vault = load_vault_trusted(folder, state);
    if (!vault) return vault.error();
    const auto kdf_entry = vault->find("kdf");
    const Argon2Settings kdf = kdf_params(kdf_entry == vault->end() ? Json() : *kdf_entry);
    Json* entry = find_person_entry(*vault, state.id);
    if (!entry) return fail(std::string(msg::unknown_person));
    auto opens = opens_keyring(*entry, state.id, current, kdf);
    // An error means no answer was reached (bad base64 or refused settings); false means every
    // form was tried and none fitted.
    if (!opens) return opens.error();
    if (!*opens) return fail(std::string(msg::current_password_wrong));
    if (auto set = set_password(*entry, state.person.secret.view(), state.admin_pub, password, kdf); !set) return set;
    (*entry)["mustChange"] = false;
    if (auto saved = save_vault(folder, *vault); !saved) return saved;
    // Cleared only after the save: when that fails, the edited copy is dropped and `state` keeps
    // its old mark.
    state.must_change = false;
    return {};
}

}  // namespace tarnwick::vault
