// The command table: every name the page may call, how it runs and which body answers it. The
// bodies live with their subject (storage.cpp, file_commands.cpp, log_event.cpp, ...); this
// file only routes.
#include "main/commands.hpp"

#include <array>
#include <cstdio>
#include <exception>

#include "main/ai_commands.hpp"
#include "main/answers.hpp"
#include "main/extras_commands.hpp"
#include "main/file_commands.hpp"
#include "main/log_event.hpp"
#include "main/media_commands.hpp"
#include "main/messages.hpp"
#include "main/people_commands.hpp"
#include "main/setup_command.hpp"
#include "main/storage.hpp"
#include "main/template_commands.hpp"
#include "main/transfer_commands.hpp"
#include "main/vault_commands.hpp"
#include "webview/pool.hpp"

namespace tarnwick::main {

namespace {

constexpr RunKind I = RunKind::inline_body;
constexpr RunKind S = RunKind::sync_wrapper;
constexpr RunKind T = RunKind::task;

constexpr std::array<CommandInfo, 40> table{{
    {"data_path", I, cmd_data_path},
    {"load_data", I, cmd_load_data},
    {"save_data", I, cmd_save_data},
    {"save_pdf", S, cmd_save_pdf},
    {"show_pdf", S, cmd_show_pdf},
    {"show_data_folder", S, cmd_show_data_folder},
    {"export_file", S, cmd_export_file},
    {"open_mail", I, cmd_open_mail},
    {"log_event", S, cmd_log_event},
    {"vault_status", S, cmd_vault_status},
    {"vault_setup", T, cmd_vault_setup},
    {"vault_unlock", T, cmd_vault_unlock},
    {"vault_lock", I, cmd_vault_lock},
    {"vault_change_password", T, cmd_vault_change_password},
    {"vault_people", S, cmd_vault_people},
    {"vault_add_person", T, cmd_vault_add_person},
    {"vault_update_person", T, cmd_vault_update_person},
    {"vault_reset_password", T, cmd_vault_reset_password},
    {"vault_remove_person", T, cmd_vault_remove_person},
    {"vault_new_recovery", T, cmd_vault_new_recovery},
    {"vault_set_lock", S, cmd_vault_set_lock},
    {"vault_log", I, cmd_vault_log},
    {"media_list", T, cmd_media_list},
    {"media_read", T, cmd_media_read},
    {"media_thumb", T, cmd_media_thumb},
    {"media_thumb_put", T, cmd_media_thumb_put},
    {"media_add", T, cmd_media_add},
    {"media_update", T, cmd_media_update},
    {"media_delete", T, cmd_media_delete},
    {"extras_status", S, cmd_extras_status},
    {"extras_install", T, cmd_extras_install},
    {"ai_mask", T, cmd_ai_mask},
    {"export_data", T, cmd_export_data},
    {"backup_now", I, cmd_backup_now},
    {"import_workspace", T, cmd_import_workspace},
    {"add_pdf", I, cmd_add_pdf},
    {"list_templates", S, cmd_list_templates},
    {"read_template", I, cmd_read_template},
    {"save_template", I, cmd_save_template},
    {"delete_template", I, cmd_delete_template},
}};

// Tasks without arguments keep only the answer channel while they wait for a worker.
bool takes_no_arguments(std::string_view name) { return name == "vault_new_recovery" || name == "media_list"; }

// Runs a body and delivers its answer. An exception from library code stops here: its text goes
// to standard error, the page gets a plain sentence, and the call is still answered once.
void run_and_answer(CommandBody body, const webview::Call& call) {
    webview::Answer answer;
    try {
        answer = body(call);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarnwick: command %s failed: %s\n", call.name.c_str(), e.what());
        answer = error_answer(msg::unexpected);
    }
    call.responder.answer(std::move(answer));
}

}  // namespace

std::span<const CommandInfo> command_table() { return table; }

const CommandInfo* find_command(std::string_view name) {
    for (const CommandInfo& command : table)
        if (command.name == name) return &command;
    return nullptr;
}

bool dispatch_command(webview::Call&& call) {
    const CommandInfo* command = find_command(call.name);
    if (!command) return false;
    if (command->kind != RunKind::task) {
        run_and_answer(command->body, call);
        return true;
    }
    if (takes_no_arguments(command->name)) {
        call.payload = {};
        call.headers = {};
    }
    webview::spawn_task([body = command->body, call = std::move(call)]() { run_and_answer(body, call); });
    return true;
}

}  // namespace tarnwick::main
