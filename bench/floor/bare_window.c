/* The floor of the start-up and memory benchmarks: a bare WebKitGTK window that loads a tiny
 * page and nothing else. Once the page has drawn its first frame it prints the page's wall clock
 * at that moment (milliseconds since 1970) on stdout; without --stay it then quits, with --stay
 * it keeps running until it is ended, so its processes' memory can be read. */
#include <gtk/gtk.h>
#include <stdio.h>
#include <string.h>
#include <webkit2/webkit2.h>

static const char *PAGE =
    "<!doctype html><html><head><meta charset='utf-8'><title>Bare</title></head>"
    "<body><p>A bare window.</p><script>"
    "requestAnimationFrame(() => requestAnimationFrame(() =>"
    " window.webkit.messageHandlers.drawn.postMessage(String(performance.timeOrigin + performance.now()))));"
    "</script></body></html>";

static gboolean stay = FALSE;

static void on_drawn(WebKitUserContentManager *manager, WebKitJavascriptResult *result, gpointer data) {
    (void)manager;
    (void)data;
    JSCValue *value = webkit_javascript_result_get_js_value(result);
    char *text = jsc_value_to_string(value);
    printf("%s\n", text);
    fflush(stdout);
    g_free(text);
    if (!stay) gtk_main_quit();
}

int main(int argc, char **argv) {
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], "--stay") == 0) stay = TRUE;
    gtk_init(&argc, &argv);
    GtkWidget *window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    WebKitUserContentManager *manager = webkit_user_content_manager_new();
    g_signal_connect(manager, "script-message-received::drawn", G_CALLBACK(on_drawn), NULL);
    webkit_user_content_manager_register_script_message_handler(manager, "drawn");
    GtkWidget *view = webkit_web_view_new_with_user_content_manager(manager);
    gtk_container_add(GTK_CONTAINER(window), view);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), PAGE, "about:blank");
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
