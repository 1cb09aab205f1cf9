// Handing the user's close request to the page, which may ask about unsaved work first.
#include <cstdio>
#include <string>

#include "webview/bridge_script.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

void on_close_evaluated(GObject* source, GAsyncResult* result, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    GError* error = nullptr;
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
    bool taken = value && jsc_value_is_boolean(value) && jsc_value_to_boolean(value);
    if (value) g_object_unref(value);
    if (error) {
        std::fprintf(stderr, "Tarnwick: the close request did not reach the page: %s\n", error->message);
        g_error_free(error);
    }
    if (shell.destroyed) return;
    if (!taken) {
        // No bridge script on the page (a failed load, say): nobody can ask, so close.
        queue_destroy(shell);
        return;
    }
    // The page is alive and decides now; it calls destroy() itself when the window should go.
    if (shell.close_fallback) {
        g_source_remove(shell.close_fallback);
        shell.close_fallback = 0;
    }
}

}  // namespace

void ask_page_to_close(Shell& shell) {
    std::string script = "(() => { const detail = { taken: false }; window.dispatchEvent(new CustomEvent('";
    script += close_event_name;
    script += "', { detail })); return detail.taken === true; })()";
    webkit_web_view_evaluate_javascript(shell.view, script.c_str(), -1, nullptr, nullptr, nullptr,
                                        on_close_evaluated, &shell);
}

}  // namespace tarnwick::webview
