// The vault commands that need only the sign-in itself: signing in, locking, the folder's status
// and reading the activity log. The people and settings commands come with their own file.
#pragma once

#include <filesystem>
#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

/// The body of `vault_unlock` for `folder`: waits after repeated failures (1, 2, 4, 8, 16, then
/// 30 s, through the services' sleeper), opens the person's keys, counts and logs a failure as
/// "signin.failed", logs "signin" or "signin.recovery", stores the new state (wiping the one it
/// replaces) and answers the profile. A failure leaves any stored state as it was.
webview::Answer unlock_vault(const std::filesystem::path& folder, std::string_view person, std::string_view password);

webview::Answer cmd_vault_unlock(const webview::Call& call);
webview::Answer cmd_vault_lock(const webview::Call& call);
webview::Answer cmd_vault_status(const webview::Call& call);
webview::Answer cmd_vault_log(const webview::Call& call);

}  // namespace tarnwick::main
