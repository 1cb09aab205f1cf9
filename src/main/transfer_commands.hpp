// Commands that move the data folder as a whole: exporting it as a zip, importing an encrypted
// workspace over it, the before-import copy on its own, and adding a PDF from a readable import.
// The work lives in src/transfer; these bodies read the arguments, take the locks (sign-in lock,
// then media lock) and write the activity entries.
#pragma once

#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view nobody_without_passwords = "Someone in a folder without passwords";
}

/// {kind, pdfs, backups, stamp} -> the zip's file name; shown in the file manager. Runs as a task.
webview::Answer cmd_export_data(const webview::Call& call);
/// {stamp} -> "backups/before-import-<stamp>" (an admin in a protected folder).
webview::Answer cmd_backup_now(const webview::Call& call);
/// Raw body (a workspace zip), header "x-stamp" -> {backup, files, people}. Runs as a task.
webview::Answer cmd_import_workspace(const webview::Call& call);
/// Raw body (a PDF), headers "x-file-name" and "x-folder" -> true when written, false when that
/// name is taken.
webview::Answer cmd_add_pdf(const webview::Call& call);

/// Finishes an import the previous run left half done (the program ended while files moved).
/// Called once as the program starts, before the workspace is read; failures are left for the
/// next import or export to report.
void finish_interrupted_import_at_start();

}  // namespace tarnwick::main
