/*
 * Turns an event the page reports into an activity entry of a protected folder, checking the entry
 * before it takes the sign-in lock and answering null without a log in a plain folder.
 */
#include "main/log_event.hpp"

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/json.hpp"
#include "vault/folder_state.hpp"

namespace tarnwick::main {

namespace {

constexpr std::size_t max_action_bytes = 40;
constexpr std::size_t max_target_bytes = 200;
constexpr std::size_t max_detail_bytes = 2000;

bool is_action_char(char c) { return (c >= 'a' && c <= 'z') || c == '.' || c == '-'; }

}  // namespace

bool is_valid_log_entry(std::string_view action, std::string_view target, const webview::Json& detail) {
    if (action.empty() || action.size() > max_action_bytes) return false;
    for (char c : action)
        if (!is_action_char(c)) return false;
    if (target.size() > max_target_bytes) return false;
    // The detail is measured as serialized text, so quotes, braces and key names count towards the
    // limit: {"id":"p-1"} uses 12 bytes.
    return json::canonical_json(detail).size() <= max_detail_bytes;
}

webview::Answer cmd_log_event(const webview::Call& call) {
    // All three arguments are read before the folder is looked at, so one that cannot be read is
    // an error in a plain folder too.
    auto action = args::text(call, "action");
    if (!action) return error_answer(action.error());
    auto target = args::text(call, "target");
    if (!target) return error_answer(target.error());
    auto detail = args::any(call, "detail");
    if (!detail) return error_answer(detail.error());
    const std::filesystem::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return webview::Answer::null();
    if (!is_valid_log_entry(*action, *target, *detail)) return error_answer(msg::invalid_log_entry);
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    // The user of the entry is always the signed-in person: the page names only what happened.
    log_activity(*state, *action, *target, *detail);
    return webview::Answer::null();
}

}  // namespace tarnwick::main
