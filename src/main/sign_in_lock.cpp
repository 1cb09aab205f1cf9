/*
 * Keeps the signed-in state in one static slot and reaches it through an access object that holds
 * the slot's mutex while it lives. A caller takes the access, asks it for the person of a folder
 * and works with the borrowed pointer, which is not to be used after a store or take. The mutex is
 * not recursive: a thread that already holds an access must not call the functions here that take
 * the lock themselves.
 */
#include "main/sign_in_lock.hpp"

#include "main/messages.hpp"
#include "main/services.hpp"
#include "vault/activity_log.hpp"
#include "vault/folder_state.hpp"
#include "vault/rights.hpp"
#include "vault/signin.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::main {

namespace {

struct SignInSlot {
    std::mutex mutex;
    vault::SignInStatePtr state;
};

SignInSlot& slot() {
    static SignInSlot value;
    return value;
}

}  // namespace

vault::SignInState* SignInAccess::person_in(const std::filesystem::path& folder) const {
    json::Json vault;
    return person_in(folder, vault);
}

vault::SignInState* SignInAccess::person_in(const std::filesystem::path& folder, json::Json& vault) const {
    if (!slot_) return nullptr;
    // The vault is read again for every command: data-location.txt may name another folder by
    // now. An unreadable vault gives nobody, never the person of another vault.
    auto loaded = vault::load_vault(folder);
    if (!loaded) return nullptr;
    const std::string workspace = json::json_get_str(*loaded, "workspace");
    // An empty id matches nobody, even a state whose own id is empty. With a state opened for
    // workspace "a" and a folder whose vault says "b", the answer is null, `vault` stays untouched
    // and the state remains in the slot.
    if (workspace.empty() || workspace != slot_->workspace) return nullptr;
    vault = std::move(*loaded);
    return slot_.get();
}

void SignInAccess::store(vault::SignInStatePtr state) { slot_ = std::move(state); }

vault::SignInStatePtr SignInAccess::take() { return std::move(slot_); }

std::string keys_replaced_or(SignInAccess& access, const std::filesystem::path& folder, const Error& error) {
    const vault::SignInState* state = access.person_in(folder);
    // The kind of failure is told by this piece of the message, so rewording it where the error is
    // made would switch the check off. The vault is compared with the keys only once the text
    // matches.
    if (!state || error.message.find(" was changed outside the app") == std::string::npos ||
        !vault::keys_replaced_elsewhere(folder, *state))
        return error.message;
    (void)access.take();
    return std::string(vault::msg::keys_replaced);
}

// After an error the slot is empty and a `state` borrowed from it is gone, so the caller must
// return without using it again.
Result<void> keys_still_current(SignInAccess& access, const json::Json& vault, const vault::SignInState& state) {
    if (!vault::keys_replaced_in(vault, state)) return {};
    (void)access.take();
    return fail(std::string(vault::msg::keys_replaced));
}

SignInAccess lock_sign_in() { return SignInAccess(slot().mutex, slot().state); }

Result<void> require_admin(const vault::SignInState& state) {
    if (!vault::signin_is_admin(state)) return fail(std::string(vault::msg::only_admin));
    return {};
}

Result<vault::SignInState*> require_right_held(const SignInAccess& access, const std::filesystem::path& folder,
                                               Right right) {
    if (!vault::vault_exists(folder)) return nullptr;
    vault::SignInState* state = access.person_in(folder);
    if (!state) return fail(std::string(msg::locked));
    if (right == Right::admin) {
        if (auto admin = require_admin(*state); !admin) return admin.error();
    } else if (!vault::signin_has_right(*state, "exportData")) {
        return fail(std::string(msg::no_export_right));
    }
    return state;
}

Result<void> require_right(Right right) {
    const std::filesystem::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return {};
    // The access is a temporary that ends with this statement, and the lock with it. The pointer
    // in `checked` is therefore not used afterwards, only its error.
    auto checked = require_right_held(lock_sign_in(), folder, right);
    if (!checked) return checked.error();
    return {};
}

void log_activity(const vault::SignInState& state, std::string_view action, std::string_view target,
                  const json::Json& detail) {
    (void)vault::log_activity(services().data_folder(), state, action, target, detail, *services().clock);
}

void log_activity_if_unlocked(std::string_view action, std::string_view target, const json::Json& detail) {
    auto access = lock_sign_in();
    if (const vault::SignInState* state = access.person_in(services().data_folder()))
        log_activity(*state, action, target, detail);
}

void sign_out(std::string_view reason) {
    auto access = lock_sign_in();
    if (const vault::SignInState* state = access.person_in(services().data_folder()))
        log_activity(*state, "signout", "", json::Json{{"reason", reason}});
    // Comes after the entry, which needs the state to name its person. It runs even when no person
    // was found, so a state belonging to another folder's vault is dropped too.
    vault::SignInStatePtr gone = access.take();
    vault::drop_sign_in_state(gone);
}

void on_main_window_destroyed() { sign_out("close"); }

}  // namespace tarnwick::main
