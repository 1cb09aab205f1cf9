// The process-wide sign-in: at most one signed-in state, behind one lock, for the whole program.
// Commands that need a person take the lock, find the person for the current data folder, do
// their work and write their activity entries under that one holding. A state belongs to the
// vault it was opened for: in a folder whose vault is another one (data-location.txt changed),
// every command sees nobody signed in.
#pragma once

#include <filesystem>
#include <mutex>
#include <string_view>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view no_export_right = "You don't have the right to export data.";
}

/// Held access to the signed-in state; the lock is released when it goes away.
class SignInAccess {
public:
    explicit SignInAccess(std::mutex& mutex, vault::SignInStatePtr& slot) : hold_(mutex), slot_(slot) {}

    /// The signed-in state when it belongs to the vault now in `folder` (same workspace id);
    /// nullptr when nobody is signed in, the vault is another one or cannot be read.
    vault::SignInState* person_in(const std::filesystem::path& folder) const;
    /// The same, keeping the vault.json it read in `vault` (for `keys_still_current`).
    vault::SignInState* person_in(const std::filesystem::path& folder, json::Json& vault) const;

    /// Stores `state`, wiping the one it replaces.
    void store(vault::SignInStatePtr state);
    /// Takes the state out, leaving nobody signed in.
    vault::SignInStatePtr take();

private:
    std::unique_lock<std::mutex> hold_;
    vault::SignInStatePtr& slot_;
};

/// The sentence for a failed read or write of sealed files under the held lock. Files the signed-in
/// keys no longer open read as changed outside the app; when another copy of the program replaced
/// those keys (a person removed, keys renewed) it is `vault::msg::keys_replaced` instead, and the
/// stale keys are dropped (the page goes back to sign-in). Any other error keeps its sentence.
std::string keys_replaced_or(SignInAccess& access, const std::filesystem::path& folder, const Error& error);

/// Before sealed files are written with `state`, the keys signed in under the held lock to the
/// folder whose vault.json `person_in` read as `vault` (a write need not read anything the stale
/// keys fail to open): `vault::msg::keys_replaced`, dropping the keys, when another copy of the
/// program replaced them; ok otherwise.
Result<void> keys_still_current(SignInAccess& access, const json::Json& vault, const vault::SignInState& state);

/// Waits for the lock and takes it. Never fails.
SignInAccess lock_sign_in();

/// With the lock held and someone signed in: ok for an admin (`signin_is_admin`), else
/// "Only an admin can do that.".
Result<void> require_admin(const vault::SignInState& state);

enum class Right { admin, export_data };

/// The right check for a caller that holds the lock: in a plain folder null (nobody is needed);
/// in a protected one the person signed in to it when they have `right`, else the errors of
/// `require_right`.
Result<vault::SignInState*> require_right_held(const SignInAccess& access, const std::filesystem::path& folder,
                                               Right right);

/// Ok at once in a plain folder (no lock taken). In a protected one, under the lock:
/// "locked: sign in first." with nobody signed in; `require_admin` for Right::admin; for
/// Right::export_data an admin or the "exportData" right, else
/// "You don't have the right to export data.". The lock is released before it returns.
Result<void> require_right(Right right);

/// One activity entry for `state` in the current data folder, with the services' clock. The
/// caller holds the lock; an entry that cannot be written is dropped.
void log_activity(const vault::SignInState& state, std::string_view action, std::string_view target,
                  const json::Json& detail);

/// Takes the lock and writes the entry for the person signed in to the current folder; nothing
/// when nobody is. For commands that do not hold the lock themselves.
void log_activity_if_unlocked(std::string_view action, std::string_view target, const json::Json& detail);

/// Ends the sign-in, as a lock does: with a person signed in to the current folder, the entry
/// "signout" with {"reason": reason}; any state is then wiped. Used by `vault_lock` and the
/// window's destruction.
void sign_out(std::string_view reason);

/// The main window was destroyed: sign out with the reason "close". Runs on the main thread.
void on_main_window_destroyed();

}  // namespace tarnwick::main
