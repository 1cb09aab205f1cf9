// Test automation through WebKitWebDriver: only when the environment asks for it, never through a
// command-line option, so a user's program cannot be driven from outside by accident.
#include <cstring>

#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

// The driver asks for a browsing context; ours is the one window's view.
WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    return static_cast<Shell*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, shell.spec.window.title.empty() ? "Tarnwick" : shell.spec.window.title.c_str());
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), &shell);
}

}  // namespace

bool automation_requested() {
    const char* value = g_getenv("TARNWICK_AUTOMATION");
    return value && std::strcmp(value, "1") == 0;
}

void enable_automation(Shell& shell) {
    webkit_web_context_set_automation_allowed(shell.context, TRUE);
    g_signal_connect(shell.context, "automation-started", G_CALLBACK(on_automation_started), &shell);
}

}  // namespace tarnwick::webview
