// The state of the running application shared by the GTK and WebKit files of this folder. Only
// *.gtk.cpp and *.wkg.cpp files include it; everything here runs on the main thread unless a
// comment says otherwise.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "webview/app.hpp"
#include "webview/recovery.hpp"
#include "webview/transport.hpp"

namespace tarnwick::webview {

/// The files of the last drag dropped onto the view, for the page to pick up.
struct DroppedFiles {
    std::uint64_t drop = 0;
    std::vector<std::filesystem::path> files;
};

struct Shell {
    AppSpec spec;
    std::unique_ptr<Transport> transport;
    GtkWidget* window = nullptr;
    WebKitWebView* view = nullptr;
    WebKitWebContext* context = nullptr;
    bool destroy_queued = false;
    bool destroyed = false;
    bool web_process_gone = false;
    PageRecovery recovery;     // whether to load the page again when its process ends
    bool reload_told = true;   // the page loaded again after its process ended has been told so
    guint close_fallback = 0;   // timeout source while the page has not taken a close request
    DroppedFiles dropped;
};

/// The page's origin, named in every answer's Access-Control-Allow-Origin.
inline constexpr const char* page_origin = "app://localhost";

// main_thread.gtk.cpp
void remember_main_thread();
bool on_main_thread();
/// Marks one piece of our work on the main thread, from construction to destruction. In test runs
/// (automation) a piece that takes more than 50 ms of processor time is reported on stderr: the
/// window could not react meanwhile.
class WindowWork {
public:
    explicit WindowWork(const char* what);
    ~WindowWork();
    WindowWork(const WindowWork&) = delete;
    WindowWork& operator=(const WindowWork&) = delete;

private:
    const char* what_;
    double start_ms_;
};

// webview.wkg.cpp: the context, the view and the start-up script.
std::string build_web_view(Shell& shell);

// scheme.wkg.cpp: the page's assets, custom schemes and the finishing of requests.
void register_schemes(Shell& shell);
/// Holds a scheme request until it is finished, and makes sure its last reference goes on the
/// main thread. A request dropped unfinished is answered with an error so the page never hangs.
class PendingRequest {
public:
    explicit PendingRequest(WebKitURISchemeRequest* request);   // takes a reference
    ~PendingRequest();
    PendingRequest(const PendingRequest&) = delete;
    PendingRequest& operator=(const PendingRequest&) = delete;
    /// Main thread only.
    void finish(int status, std::vector<std::pair<std::string, std::string>> headers, Bytes body);
    void finish(IpcResponse response);

private:
    WebKitURISchemeRequest* request_;
    bool finished_ = false;
};

// ipc.wkg.cpp: the "ipc" scheme and the page's window actions.
void handle_ipc_request(Shell& shell, WebKitURISchemeRequest* request);
void act_on_window(Shell& shell, const WindowRequest& window, const Responder& responder);

// window.gtk.cpp: the window and its close flow.
void queue_destroy(Shell& shell);
void set_title_bar_theme(const std::string& theme);
/// Replaces the view by a plain message saying the window stopped working, with a button that
/// closes the program.
void show_page_gone(Shell& shell);

// close.wkg.cpp: asking the page about a close request.
void ask_page_to_close(Shell& shell);

// automation.wkg.cpp
bool automation_requested();
void enable_automation(Shell& shell);

// drop.gtk.cpp: files dragged onto the view.
void watch_dropped_files(Shell& shell);
Json dropped_listing(const Shell& shell);

}  // namespace tarnwick::webview
