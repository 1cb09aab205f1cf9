#include "main/template_commands.hpp"

#include <string>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/files.hpp"
#include "shared/json.hpp"
#include "vault/folder_state.hpp"
#include "vault/template_store.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Answer;
using webview::Call;
using webview::Json;

namespace {

fs::path zip_path(const fs::path& folder, std::string_view id) {
    return vault::template_folder_in(folder) / (std::string(id) + ".zip");
}

Answer answer_ids(const Result<std::vector<std::string>>& ids) {
    if (!ids) return error_answer(ids.error());
    return Answer::of_json(Json(*ids));
}

// The checks every save makes before it looks at the folder, in the order the page relies on.
Result<std::span<const std::uint8_t>> checked_package(const Call& call, std::string_view id) {
    if (!vault::is_valid_id(id)) return fail(std::string(vault::msg::invalid_template_id));
    auto body = expect_raw_body(call.payload);
    if (!body) return body;
    if (body->size() > max_template_bytes) return fail(std::string(msg::template_too_large));
    if (body->size() < 2 || (*body)[0] != 'P' || (*body)[1] != 'K') return fail(std::string(msg::not_a_zip));
    return body;
}

Answer save_sealed(const fs::path& folder, std::string_view id, std::string_view day,
                   std::span<const std::uint8_t> package) {
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    if (auto right = vault::require_template_right(*state, id); !right) return error_answer(right.error());
    vault::backup_sealed_template(folder, id, day);
    const vault::Bytes sealed = vault::seal_template(*state, id, package);
    if (auto written = files::write_file_atomic(vault::sealed_template_path(folder, id), sealed); !written)
        return error_answer(written.error());
    log_activity(*state, "template.save", id, Json::object());
    return Answer::null();
}

Answer save_plain(const fs::path& folder, std::string_view id, std::string_view day,
                  std::span<const std::uint8_t> package) {
    const fs::path templates = vault::template_folder_in(folder);
    if (auto made = files::make_folders(templates); !made.ok())
        return error_answer(files::could_not("create", templates, made.err));
    const fs::path target = zip_path(folder, id);
    vault::backup_template_zip(folder, target, id, day);
    fs::path temp = target;
    temp += ".tmp";
    // Flushed before the rename and the folder after it, so the old package survives a crash.
    if (auto written = files::replace_via_temp(target, temp, package); !written) return error_answer(written.error());
    return Answer::null();
}

// Removes `path`; one that is already gone is what the caller wanted.
Result<void> remove_if_present(const fs::path& path) {
    if (auto removed = files::remove_file(path); !removed.ok() && !files::is_missing(removed.err))
        return fail(files::could_not("delete", path, removed.err));
    return {};
}

}  // namespace

fs::path templates_folder() { return vault::template_folder_in(services().data_folder()); }

Answer cmd_list_templates(const Call&) {
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) return answer_ids(vault::list_template_ids(vault::template_folder_in(folder), false));
    auto access = lock_sign_in();
    if (!access.person_in(folder)) return error_answer(msg::locked);
    return answer_ids(vault::list_sealed_templates(folder));
}

Answer cmd_read_template(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    if (!vault::is_valid_id(*id)) return error_answer(vault::msg::invalid_template_id);
    const fs::path folder = services().data_folder();
    if (vault::vault_exists(folder)) {
        auto access = lock_sign_in();
        const vault::SignInState* state = access.person_in(folder);
        if (!state) return error_answer(msg::locked);
        auto package = vault::read_sealed_template(folder, *state, *id);
        if (!package) return error_answer(package.error());
        return Answer::of_bytes(std::move(*package));
    }
    const fs::path path = zip_path(folder, *id);
    auto bytes = files::read_all(path);
    if (!bytes.ok()) return error_answer(files::could_not("read", path, bytes.err));
    return Answer::of_bytes(std::move(bytes.value));
}

Answer cmd_save_template(const Call& call) {
    const std::string id = header_value(call.headers, "x-template-id").value_or("");
    auto package = checked_package(call, id);
    if (!package) return error_answer(package.error());
    const std::string day = header_value(call.headers, "x-day").value_or("");
    const fs::path folder = services().data_folder();
    if (vault::vault_exists(folder)) return save_sealed(folder, id, day, *package);
    return save_plain(folder, id, day, *package);
}

Answer cmd_delete_template(const Call& call) {
    auto id = args::text(call, "id");
    if (!id) return error_answer(id.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    if (!vault::is_valid_id(*id)) return error_answer(vault::msg::invalid_template_id);
    const fs::path folder = services().data_folder();
    if (!vault::vault_exists(folder)) {
        const fs::path path = zip_path(folder, *id);
        vault::backup_template_zip(folder, path, *id, *day);
        if (auto removed = remove_if_present(path); !removed) return error_answer(removed.error());
        return Answer::null();
    }
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    if (auto right = vault::require_template_right(*state, *id); !right) return error_answer(right.error());
    vault::backup_sealed_template(folder, *id, *day);
    if (auto removed = remove_if_present(vault::sealed_template_path(folder, *id)); !removed)
        return error_answer(removed.error());
    log_activity(*state, "template.delete", *id, Json::object());
    return Answer::null();
}

}  // namespace tarnwick::main
