// A signed-in person changing their own password: the current one is checked against their
// keyring in vault.json, then the same secret is wrapped under the new one. Salt, keyring and
// mustChange lie outside vault.json's signature, so no admin key is needed.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared/result.hpp"

namespace tarnwick::vault {

struct SignInState;

namespace msg {
inline constexpr std::string_view recovery_password =
    "The recovery key can't be changed here: create a new one instead.";
inline constexpr std::string_view current_password_wrong = "The current password is not right.";
}

/// Sets `password` for the person signed in as `state` after checking `current`, saves vault.json
/// and clears the person's must-change mark (in vault.json and in `state`). Errors, in the order
/// checked: "The recovery key can't be changed here: create a new one instead.", "Use at least 8
/// characters for the password.", those of reading and trusting vault.json, "Unknown person.",
/// the base64 messages, the key derivation's own, "The current password is not right.", and the
/// messages of saving vault.json. The caller holds the sign-in lock.
Result<void> change_own_password(const std::filesystem::path& folder, SignInState& state, std::string_view current,
                                 std::string_view password);

}  // namespace tarnwick::vault
