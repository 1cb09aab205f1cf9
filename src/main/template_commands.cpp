/*
 * Answers the page's calls to list, read, save and delete template packages, choosing the store
 * anew on each call. Without a vault in the data folder the plain-template functions do the work
 * and no lock is taken; otherwise the sealed ones run with the sign-in lock held until the command
 * returns. What the call carries is checked before the folder is looked at, so a malformed call
 * gets the same error in both kinds of folder. In a protected folder the two changing commands go
 * in a fixed order: lock, signed-in person, keys still current, the change, then the activity
 * entry.
 */
#include "main/template_commands.hpp"

#include <string>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/plain_templates.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/json.hpp"
#include "shared/template_paths.hpp"
#include "vault/folder_state.hpp"
#include "vault/template_store.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Answer;
using webview::Call;
using webview::Json;

namespace {

// An empty list is a success and answers [], which keeps "no templates" apart from a folder that
// could not be read.
Answer answer_ids(const Result<std::vector<std::string>>& ids) {
    if (!ids) return error_answer(ids.error());
    return Answer::of_json(Json(*ids));
}

Answer null_or_error(const Result<void>& done) { return done ? Answer::null() : error_answer(done.error()); }

// Takes the result by value so that a large package is moved into the answer instead of copied.
Answer bytes_or_error(Result<std::vector<std::uint8_t>> package) {
    if (!package) return error_answer(package.error());
    return Answer::of_bytes(std::move(*package));
}

// The checks every save makes before it looks at the folder, in the order the page relies on.
Result<std::span<const std::uint8_t>> checked_package(const Call& call, std::string_view id) {
    if (!templates::is_valid_id(id)) return fail(std::string(templates::msg::invalid_template_id));
    auto body = expect_raw_body(call.payload);
    if (!body) return body;
    // Exactly 52,428,800 bytes still pass; one byte more is refused.
    if (body->size() > max_template_bytes) return fail(std::string(msg::template_too_large));
    // The size test must stay first: it stops the two index reads from running past an empty or
    // one-byte body, which is refused as not a zip.
    if (body->size() < 2 || (*body)[0] != 'P' || (*body)[1] != 'K') return fail(std::string(msg::not_a_zip));
    return body;
}

}  // namespace

fs::path templates_folder() { return templates::template_folder_in(services().data_folder()); }

Answer cmd_list_templates(const Call&) {
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return answer_ids(list_plain_templates(folder));
    auto access = lock_sign_in();
    if (!access.person_in(folder)) return error_answer(msg::locked);
    return answer_ids(vault::list_sealed_templates(folder));
}

Answer cmd_read_template(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    if (!templates::is_valid_id(*id)) return error_answer(templates::msg::invalid_template_id);
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return bytes_or_error(read_plain_template(folder, *id));
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto package = vault::read_sealed_template(folder, *state, *id);
    if (!package) return error_answer(keys_replaced_or(access, folder, package.error()));
    return Answer::of_bytes(std::move(*package));
}

Answer cmd_save_template(const Call& call) {
    // A missing header becomes an empty id and meets the same check as an id that was sent.
    const std::string id = header_value(call.headers, "x-template-id").value_or("");
    auto package = checked_package(call, id);
    if (!package) return error_answer(package.error());
    const std::string day = header_value(call.headers, "x-day").value_or("");
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return null_or_error(save_plain_template(folder, id, day, *package));
    auto access = lock_sign_in();
    Json vault_json;
    // The same `vault_json` goes to `person_in` and then to the key check, and both run under this
    // one lock, before anything is written.
    const vault::SignInState* state = access.person_in(folder, vault_json);
    if (!state) return error_answer(msg::locked);
    if (auto current = keys_still_current(access, vault_json, *state); !current) return error_answer(current.error());
    if (auto saved = vault::save_sealed_template(folder, *state, id, day, *package); !saved)
        return error_answer(saved.error());
    // Reached only after the save succeeded, so a refused or failed save leaves no "template.save"
    // entry.
    log_activity(*state, "template.save", id, Json::object());
    return Answer::null();
}

Answer cmd_delete_template(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    // Both arguments are read before the id is judged, so a call with a bad id and no day is
    // answered with the error about the day.
    if (!templates::is_valid_id(*id)) return error_answer(templates::msg::invalid_template_id);
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return null_or_error(delete_plain_template(folder, *id, *day));
    auto access = lock_sign_in();
    Json vault_json;
    const vault::SignInState* state = access.person_in(folder, vault_json);
    if (!state) return error_answer(msg::locked);
    if (auto current = keys_still_current(access, vault_json, *state); !current) return error_answer(current.error());
    if (auto deleted = vault::delete_sealed_template(folder, *state, *id, *day); !deleted)
        return error_answer(deleted.error());
    log_activity(*state, "template.delete", *id, Json::object());
    return Answer::null();
}

}  // namespace tarnwick::main
