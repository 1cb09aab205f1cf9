// The application shell: one window showing the embedded page, the command bridge and the custom
// schemes. This header is the whole surface the program sees of the framework; GTK and WebKit stay
// behind it (*.gtk.cpp, *.wkg.cpp).
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "assets.hpp"
#include "call.hpp"

namespace tarnwick::webview {

/// A request of an asynchronous custom scheme ("extras://..."): the decoded path and a responder
/// that may be called from any thread.
struct SchemeResponse {
    int status = 200;
    std::string content_type;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};
struct SchemeRequest {
    std::string path;   // as the page asked, still percent-encoded, starting with "/"
    std::function<void(SchemeResponse)> respond;   // exactly once, from any thread
};
struct SchemeHandler {
    std::string scheme;   // e.g. "extras"
    std::function<void(SchemeRequest)> handle;   // called on the main thread
};

struct WindowOptions {
    std::string label = "main";
    std::string title;
    int width = 0, height = 0;           // inner size, logical pixels
    int min_width = 0, min_height = 0;   // minimum inner size
    std::string start_page = "index.html";
    std::filesystem::path webview_data_folder;   // local storage, caches
    std::vector<std::string> icon_assets;        // PNG files of the asset table, any sizes
};

struct AppSpec {
    WindowOptions window;
    std::string invoke_key;                 // calls without it are dropped
    const AssetTable* assets = nullptr;     // the embedded page
    /// Called on the main thread while the application is built, before the window exists; the
    /// window options may still be completed here. An error text ends start-up.
    std::function<std::string(WindowOptions&)> setup;
    CommandHandler on_command;              // the command lane, one call at a time in the page's order
    std::function<void()> on_destroyed;     // main thread, once, when the window is gone
    std::vector<SchemeHandler> schemes;
};

/// Builds the application, runs the event loop on the calling (main) thread until the window is
/// destroyed, and returns the loop's exit code (0 in normal use). A failure to build it returns
/// an error sentence through `error` and -1.
int run_app(AppSpec spec, std::string& error);

/// Runs `fn` on the main thread soon. Safe from any thread, also before the loop runs.
void post_to_main(std::function<void()> fn);

}  // namespace tarnwick::webview
