// Commands whose work comes in later versions: export and import. Each reads its arguments as
// the command table gives them (so argument errors are already final) and then answers
// "This is not available yet.".
#pragma once

#include "webview/call.hpp"

namespace tarnwick::main {

webview::Answer cmd_export_data(const webview::Call& call);
webview::Answer cmd_backup_now(const webview::Call& call);
webview::Answer cmd_import_workspace(const webview::Call& call);
webview::Answer cmd_add_pdf(const webview::Call& call);

}  // namespace tarnwick::main
