// Wires the program's handlers into the webview application: the window, the command dispatcher
// and the window events. Holds no state of its own; all state is process-wide.
#pragma once

#include <string>

#include "webview/app.hpp"

namespace tarnwick::main {

/// The application as the framework builds it, carrying `invoke_key`.
webview::AppSpec make_app_spec(std::string invoke_key);

/// 16 bytes from the system's random source written as 20 characters of Z85.
std::string make_invoke_key();

}  // namespace tarnwick::main
