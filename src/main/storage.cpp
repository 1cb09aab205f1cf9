#include "main/storage.hpp"

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/folder_state.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace msg {
inline constexpr std::string_view not_utf8 = "The file is not valid UTF-8 text.";
}

namespace {

// A protected folder is read and written only for the person signed in to its vault, and the
// lock is held from start to end so no sign-in, lock or other protected command runs beside it.
webview::Answer load_protected(const fs::path& folder) {
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto text = vault::load_data_protected(folder, *state);
    if (!text) return error_answer(text.error().message);
    return text_answer(*text);
}

webview::Answer save_protected(const fs::path& folder, std::string_view json, std::string_view day) {
    auto access = lock_sign_in();
    vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto outcome = vault::save_data_protected(folder, json, day, *state);
    if (!outcome) return error_answer(outcome.error().message);
    json::Json answer = outcome->to_json();
    // A save that changed nothing and refused nothing leaves no trace in the log.
    if (outcome->any()) log_activity(*state, "data.save", "", answer);
    return webview::Answer::of_json(std::move(answer));
}

// The day's copy of the file about to be replaced. Any failure only means no copy: the save
// itself must not depend on it. An existing copy is never replaced, so it keeps the data from
// before the day's first save.
void backup_once_per_day(const fs::path& folder, const fs::path& workspace, std::string_view day) {
    const std::string stamp = text::digits_and_dashes(day);
    if (stamp.empty()) return;
    const fs::path backups = folder / "backups";
    const fs::path copy = backups / ("invoices-" + stamp + ".json");
    if (auto existing = files::examine(copy); !(!existing.ok() && files::is_missing(existing.err))) return;
    if (!files::make_folders(backups).ok()) return;
    const auto bytes = files::read_all(workspace);
    if (!bytes.ok()) return;
    (void)files::write_new(copy, bytes.value);
}

}  // namespace

webview::Answer data_path_in(const fs::path& folder) {
    return text_answer((folder / workspace_file_name).string());
}

webview::Answer load_data_in(const fs::path& folder) {
    if (vault::vault_exists(folder)) return load_protected(folder);
    const fs::path path = folder / workspace_file_name;
    // Only a file that certainly does not exist is an empty workspace; answering "" for a file
    // we failed to read would let the next save replace it with nothing.
    if (auto entry = files::examine(path); !entry.ok()) {
        if (files::is_missing(entry.err)) return text_answer("");
        return error_answer(files::could_not("read", path, entry.err));
    }
    auto content = files::read_all_text(path);
    if (!content.ok()) return error_answer(files::could_not("read", path, content.err));
    if (!text::is_valid_utf8(content.value))
        return error_answer("Could not read " + path.string() + ": " + std::string(msg::not_utf8));
    return webview::Answer::of_json(webview::Json(std::move(content.value)));
}

webview::Answer save_data_in(const fs::path& folder, std::string_view json, std::string_view day) {
    if (vault::vault_exists(folder)) return save_protected(folder, json, day);
    if (auto made = files::make_folders(folder); !made.ok())
        return error_answer(files::could_not("create", folder, made.err));
    const fs::path path = folder / workspace_file_name;
    if (files::examine(path).ok()) backup_once_per_day(folder, path, day);
    if (auto written = files::write_file_tmp_appended(path, files::as_bytes(json)); !written)
        return error_answer(written.error());
    return webview::Answer::null();
}

webview::Answer cmd_data_path(const webview::Call&) { return data_path_in(services().data_folder()); }

webview::Answer cmd_load_data(const webview::Call&) { return load_data_in(services().data_folder()); }

webview::Answer cmd_save_data(const webview::Call& call) {
    auto json = args::text(call, "json");
    if (!json) return error_answer(json.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    return save_data_in(services().data_folder(), *json, *day);
}

}  // namespace tarnwick::main
