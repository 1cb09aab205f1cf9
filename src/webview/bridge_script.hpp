// The script the page gets before any of its own: the invoke function, the custom-scheme URLs and
// the window calls, bound to this process's invoke key.
#pragma once

#include <string>
#include <string_view>

namespace tarnwick::webview {

/// The start-up script for the top frame, defining window.__TARNWICK__ = {invoke, convertFileSrc,
/// window: {onCloseRequested, destroy, setTheme, reloaded}}. The key stays inside the script's
/// closure; `reloaded` tells the page it is the one loaded again after its process ended.
std::string page_start_script(std::string_view invoke_key, bool reloaded = false);

/// The name of the DOM event the native side dispatches on window when the user closes it; the
/// script marks `event.detail.taken = true` when it takes the request over.
inline constexpr std::string_view close_event_name = "__tarnwick_close_requested";

}  // namespace tarnwick::webview
