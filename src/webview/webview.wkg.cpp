// The web view: its context with a data folder of its own, the start-up script, the schemes, the
// signals that concern the page rather than the window, and loading the page again when its
// process ends.
#include <cstdio>
#include <cstring>
#include <system_error>

#include "webview/bridge_script.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

WebKitWebContext* make_context(const WindowOptions& options) {
    std::filesystem::path base = options.webview_data_folder;
    std::error_code ignored;
    if (!base.empty()) std::filesystem::create_directories(base, ignored);
    std::string data_dir = base.empty() ? std::string() : (base / "data").string();
    std::string cache_dir = base.empty() ? std::string() : (base / "cache").string();
    // Its own data manager with fixed folders: local storage and IndexedDB survive restarts.
    WebKitWebsiteDataManager* data = base.empty()
        ? webkit_website_data_manager_new_ephemeral()
        : webkit_website_data_manager_new("base-data-directory", data_dir.c_str(),
                                          "base-cache-directory", cache_dir.c_str(), nullptr);
    auto* context = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", data, nullptr));
    g_object_unref(data);
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    return context;
}

WebKitSettings* make_settings(bool automated) {
    WebKitSettings* settings = webkit_settings_new();
    // Test runs may draw without the GPU: under a virtual display WebKit's GPU drawing goes
    // through a software GL driver that has crashed the page's process. Users keep the default.
    if (automated && g_strcmp0(g_getenv("TARNWICK_TEST_HARDWARE_ACCELERATION"), "never") == 0)
        webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    webkit_settings_set_javascript_can_access_clipboard(settings, TRUE);
    webkit_settings_set_enable_developer_extras(settings, g_getenv("TARNWICK_DEVTOOLS") != nullptr);
    webkit_settings_set_allow_file_access_from_file_urls(settings, FALSE);
    webkit_settings_set_allow_universal_access_from_file_urls(settings, FALSE);
    return settings;
}

// Top frame only: the renderer's hidden frame and the builder's canvas never see the key. The
// script replaces the one before; `reloaded` goes to the next page loaded.
void set_start_script(WebKitUserContentManager* content, const std::string& invoke_key, bool reloaded) {
    std::string source = page_start_script(invoke_key, reloaded);
    WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_remove_all_scripts(content);
    webkit_user_content_manager_add_script(content, script);
    webkit_user_script_unref(script);
}

std::string start_uri(const Shell& shell) { return std::string(page_origin) + "/" + shell.spec.window.start_page; }

// The page is loaded again where it was, and is told so by its start-up script; data on disk is
// what its saves last wrote.
void reload_page(Shell& shell) {
    set_start_script(webkit_web_view_get_user_content_manager(shell.view), shell.spec.invoke_key, true);
    shell.reload_told = false;
    shell.web_process_gone = false;
    const char* current = webkit_web_view_get_uri(shell.view);
    std::string uri = current && *current ? current : start_uri(shell);
    webkit_web_view_load_uri(shell.view, uri.c_str());
}

// Once the page loaded again has been told, later loads (the page reloading itself) are not.
void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (event != WEBKIT_LOAD_FINISHED || shell.reload_told) return;
    shell.reload_told = true;
    shell.recovery.on_reloaded(PageRecovery::Clock::now());
    std::fputs("Tarnwick: the page was loaded again after its process ended\n", stderr);
    set_start_script(webkit_web_view_get_user_content_manager(view), shell.spec.invoke_key, false);
}

bool is_outside_uri(const char* uri) {
    if (!uri) return false;
    for (const char* scheme : {"http:", "https:", "file:", "ftp:", "ws:", "wss:"})
        if (g_ascii_strncasecmp(uri, scheme, std::strlen(scheme)) == 0) return true;
    return false;
}

// The page never navigates away from itself, nor opens windows; links out go through commands.
gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    auto* navigation = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(navigation);
    WebKitURIRequest* request = webkit_navigation_action_get_request(action);
    if (!is_outside_uri(webkit_uri_request_get_uri(request))) return FALSE;
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    std::fprintf(stderr, "Tarnwick: the page's process ended (%s)\n",
                 reason == WEBKIT_WEB_PROCESS_CRASHED ? "crashed" : "out of memory or stopped");
    shell.web_process_gone = true;
    // Ended on purpose (the view going away) or with the window closing: nothing to recover.
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API || shell.destroy_queued || shell.destroyed) return;
    if (shell.recovery.on_page_ended(PageRecovery::Clock::now()) == PageRecovery::Step::reload) {
        reload_page(shell);
        return;
    }
    std::fputs("Tarnwick: the page's process ended again at once; the window shows how to close the program\n", stderr);
    show_page_gone(shell);
}

// window.close() in the page, or an automation session closing its browsing context.
void on_view_close(WebKitWebView*, gpointer data) { queue_destroy(*static_cast<Shell*>(data)); }

}  // namespace

std::string build_web_view(Shell& shell) {
    shell.context = make_context(shell.spec.window);
    register_schemes(shell);
    bool automated = automation_requested();
    if (automated) enable_automation(shell);

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    set_start_script(content, shell.spec.invoke_key, false);
    WebKitSettings* settings = make_settings(automated);
    shell.view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", shell.context,
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation", automated ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    if (!shell.view) return "Could not create the web view.";

    g_signal_connect(shell.view, "decide-policy", G_CALLBACK(on_decide_policy), &shell);
    g_signal_connect(shell.view, "web-process-terminated", G_CALLBACK(on_web_process_terminated), &shell);
    g_signal_connect(shell.view, "load-changed", G_CALLBACK(on_load_changed), &shell);
    g_signal_connect(shell.view, "close", G_CALLBACK(on_view_close), &shell);
    watch_dropped_files(shell);

    webkit_web_view_load_uri(shell.view, start_uri(shell).c_str());
    return {};
}

}  // namespace tarnwick::webview
