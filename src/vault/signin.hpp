// Signing in: opening a person's keyring with their password (or the recovery key) and their
// grants with the keyring's secret, checked against the signed vault.json, into a SignInState.
// Also the process-wide count of failed sign-ins and the wait it imposes.
#pragma once

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string_view>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::vault {

namespace msg {
inline constexpr std::string_view unknown_person = "Unknown person.";
inline constexpr std::string_view wrong_password = "Wrong password.";
inline constexpr std::string_view wrong_recovery_key = "That recovery key is not right.";
inline constexpr std::string_view vault_damaged_plain = "The vault is damaged.";
inline constexpr std::string_view no_access_to_data = "This person has no access to the data.";
/// The page goes back to its sign-in screen on an error that begins "locked:".
inline constexpr std::string_view keys_replaced =
    "locked: Your keys were replaced in another copy of Tarnwick, so sign in again.";
}

/// Whether signing in may write to the folder. A copy of the program that does not hold the data
/// folder (another copy is writing it) writes nothing: a keyring still trusting an older admin key
/// opens as it is and is renewed at a later sign-in in the copy that holds the folder.
enum class FolderWrites { allowed, none };

/// Opens the keys of `person` (a person id, or "recovery" with the recovery key as typed) in the
/// vault of `folder`. Fails with the messages of `load_vault`, "Unknown person.",
/// "Wrong password." / "That recovery key is not right.", "The vault is damaged.", the base64 and
/// key-length messages, the untrusted message, "A key could not be opened.",
/// "This person has no access to the data.", the messages of `save_vault` (a keyring renewed
/// for a newer admin key, only with `FolderWrites::allowed`) and the key derivation's own. Every
/// secret it made is wiped on failure.
Result<SignInStatePtr> open_vault_keys(const std::filesystem::path& folder, std::string_view person,
                                       std::string_view password, FolderWrites writes = FolderWrites::allowed);

/// True when vault.json was changed by another copy of the program since `state` signed in, in a
/// way that leaves `state` with keys that are no longer the person's: the vault is trusted
/// through the admin chain from the admin key known at sign-in, and it no longer lists the
/// person, or the person's grant of the shared key no longer opens to the key the state holds.
/// A folder changed outside the app (nothing trusted) answers false.
bool keys_replaced_elsewhere(const std::filesystem::path& folder, const SignInState& state);
/// The same for the text of vault.json read already.
bool keys_replaced_in(const json::Json& vault, const SignInState& state);

/// Failed sign-ins since the program started, common to all people; locked only to read or
/// change the count, never across a wait.
class SignInFailures {
public:
    unsigned count() const;
    void add_one();
    void reset();

private:
    mutable std::mutex mutex_;
    unsigned count_ = 0;
};

/// The process's count.
SignInFailures& signin_failures();

/// The wait before an attempt after `failures` failed ones: none up to 2, then 1, 2, 4, 8, 16 s,
/// then 30 s.
std::chrono::seconds signin_delay(unsigned failures);

}  // namespace tarnwick::vault
