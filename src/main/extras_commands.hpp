// The extras package's commands and its scheme: what is installed (extras_status), installing a
// package from a zip (extras_install) and the "extras" scheme through which the page reads the
// package's files. None needs a data folder; only an install in a protected folder asks for an
// admin.
#pragma once

#include "webview/app.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

/// Tells the extras module where the program lives: the executable's folder and the default data
/// folder. Called once at start.
void use_install_places();

webview::Answer cmd_extras_status(const webview::Call& call);
webview::Answer cmd_extras_install(const webview::Call& call);

/// The "extras" scheme: each request is served on a thread of its own from the extras folder
/// worked out for it.
webview::SchemeHandler extras_scheme();

}  // namespace tarnwick::main
