/*
 * Signs people in and out of a protected folder and answers the page's questions about its state
 * and activity log. `unlock_vault` opens the keys without holding the sign-in lock itself and
 * hands the finished state to the shared holder as its last step; the status and log commands
 * later look the person up there under that lock. Whether this copy of the program holds the
 * folder decides if a sign-in may write to it.
 */
#include "main/vault_commands.hpp"

#include "main/answers.hpp"
#include "main/folder_lock.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "vault/activity_log.hpp"
#include "vault/crypto.hpp"
#include "vault/rights.hpp"
#include "vault/rotation.hpp"
#include "vault/signin.hpp"
#include "vault/status.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Json;

namespace {

// Arrives in place of a person's id when the recovery key is used, so the failure log gives it a
// fixed name instead of looking one up.
constexpr std::string_view recovery_id = "recovery";

void log_failed_sign_in(const fs::path& folder, std::string_view person) {
    const std::string name = person == recovery_id ? "Recovery key" : vault::person_name_by_id(folder, person);
    (void)vault::append_audit_line(folder, Json{{"id", person}, {"name", name}}, "signin.failed", "", Json::object(),
                                   *services().clock);
}

}  // namespace

webview::Answer unlock_vault(const fs::path& folder, std::string_view person, std::string_view password) {
    // The delay comes from one failure count that is not kept per person, and it is served before
    // the password is tried, so a correct password waits too after earlier failures.
    const auto wait = vault::signin_delay(vault::signin_failures().count());
    if (wait.count() > 0) services().sleep(wait);

    // A copy that does not hold the folder (another copy is writing it) writes nothing to it: no
    // renewed keyring, no key upkeep, no activity entries.
    const bool holds_folder = claim_if_claimed_before(folder).held_here;
    auto state = vault::open_vault_keys(folder, person, password,
                                        holds_folder ? vault::FolderWrites::allowed : vault::FolderWrites::none);
    // A failure is counted even when this copy does not hold the folder; only the log line depends
    // on that.
    if (!state) {
        vault::signin_failures().add_one();
        if (holds_folder) log_failed_sign_in(folder, person);
        return error_answer(state.error());
    }
    vault::signin_failures().reset();
    vault::SignInState& signed_in = **state;
    if (holds_folder) {
        // Failed upkeep does not stop the sign-in. Its message is kept until the sign-in entry is
        // written, so the log shows "signin" first and "keys.replace.failed" after it.
        std::optional<std::string> upkeep_error;
        if (signed_in.role == "admin" && signed_in.admin)
            if (auto upkeep = vault::admin_key_upkeep(folder, signed_in); !upkeep) upkeep_error = upkeep.error().message;
        const Clock& clock = *services().clock;
        (void)vault::log_activity(folder, signed_in, person == recovery_id ? "signin.recovery" : "signin", "",
                                  Json::object(), clock);
        if (upkeep_error)
            (void)vault::log_activity(folder, signed_in, "keys.replace.failed", "", Json{{"error", *upkeep_error}},
                                      clock);
    }
    // Must be built before the next line, which moves the state away; `signed_in` refers into that
    // state and is not to be used afterwards.
    Json profile = vault::signin_profile(signed_in);
    lock_sign_in().store(std::move(*state));
    return webview::Answer::of_json(std::move(profile));
}

webview::Answer cmd_vault_unlock(const webview::Call& call) {
    auto person = args::text(call, "person");
    if (!person) return error_answer(person.error());
    auto password = args::text(call, "password");
    if (!password) return error_answer(password.error());
    // The answer is kept in a variable so that this copy of the password can be wiped on both
    // success and failure before returning.
    webview::Answer answer = unlock_vault(services().data_folder(), *person, *password);
    vault::wipe_text(*password);
    return answer;
}

webview::Answer cmd_vault_lock(const webview::Call& call) {
    auto reason = args::optional_text(call, "reason");
    if (!reason) return error_answer(reason.error());
    sign_out(reason->value_or(""));
    return webview::Answer::null();
}

webview::Answer cmd_vault_status(const webview::Call&) {
    const fs::path folder = services().data_folder();
    Json status = vault::vault_status_summary(folder);
    // Another running copy holding the folder: the page shows who, and saves nothing.
    if (Json holder = folder_holder_json(folder); !holder.is_null()) status["heldBy"] = std::move(holder);
    // An unprotected folder is answered without the lock and without a "signedIn" field; in a
    // protected one the field is there, null when nobody is signed in.
    if (status["protected"] != true) return webview::Answer::of_json(std::move(status));
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    status["signedIn"] = state ? vault::signin_profile(*state) : Json();
    return webview::Answer::of_json(std::move(status));
}

webview::Answer cmd_vault_log(const webview::Call&) {
    const fs::path folder = services().data_folder();
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    // Being signed in is not enough: the state must also carry `audit`, or the log is refused.
    if (!state->audit) return error_answer(vault::msg::only_admin_reads_log);
    return webview::Answer::of_json(vault::read_activity_log(folder, *state));
}

}  // namespace tarnwick::main
