// The application's one window: building it, its close flow and its end, and run_app itself.
#include <chrono>
#include <cstdio>
#include <exception>

#include "webview/pool.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

// A page that has not taken a close request by then is taken to hang; the window goes anyway.
constexpr guint close_fallback_ms = 5000;

// How long the end of the program waits for commands still running on the command lane.
constexpr std::chrono::seconds calls_at_exit_limit{30};

// What the window shows once its page has stopped working twice in a row.
constexpr const char* page_gone_title = "The window stopped working";
constexpr const char* page_gone_text =
    "Tarnwick's window stopped working twice in a row, so it is not loaded again. What you saved is kept; "
    "changes that were not saved yet may be lost. Close Tarnwick and start it again.";
constexpr const char* page_gone_close = "Close Tarnwick";

gboolean original_prefers_dark = FALSE;

void call_on_destroyed(Shell& shell) {
    if (shell.destroyed) return;
    shell.destroyed = true;
    if (shell.close_fallback) {
        g_source_remove(shell.close_fallback);
        shell.close_fallback = 0;
    }
    try {
        if (shell.spec.on_destroyed) shell.spec.on_destroyed();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarnwick: the window-destroyed handler threw: %s\n", e.what());
    }
    gtk_main_quit();
}

void on_window_destroy(GtkWidget*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    shell.window = nullptr;
    shell.view = nullptr;
    call_on_destroyed(shell);
}

gboolean destroy_now(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.window) gtk_widget_destroy(shell.window);
    return G_SOURCE_REMOVE;
}

gboolean on_close_fallback(gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    shell.close_fallback = 0;
    std::fputs("Tarnwick: the page did not answer the close request; closing anyway\n", stderr);
    queue_destroy(shell);
    return G_SOURCE_REMOVE;
}

// The close button: the page decides (it may ask about unsaved work), so GTK must not close.
gboolean on_delete_event(GtkWidget*, GdkEvent*, gpointer data) {
    auto& shell = *static_cast<Shell*>(data);
    if (shell.destroy_queued) return TRUE;
    if (shell.web_process_gone || !shell.view) {
        queue_destroy(shell);
        return TRUE;
    }
    if (!shell.close_fallback)
        shell.close_fallback = g_timeout_add(close_fallback_ms, on_close_fallback, &shell);
    ask_page_to_close(shell);
    return TRUE;
}

// The window's icons come from PNG files of the page's assets; one that cannot be read is left
// out (the window then has the desktop's default icon).
void set_icons(Shell& shell) {
    GList* icons = nullptr;
    for (const std::string& path : shell.spec.window.icon_assets) {
        const EmbeddedAsset* asset = shell.spec.assets ? shell.spec.assets->find(path) : nullptr;
        auto bytes = asset ? decompress_asset(*asset) : std::nullopt;
        if (!bytes) continue;
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        if (!loader) continue;
        if (gdk_pixbuf_loader_write(loader, bytes->data(), bytes->size(), nullptr) &&
            gdk_pixbuf_loader_close(loader, nullptr)) {
            if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader))
                icons = g_list_append(icons, g_object_ref(pixbuf));
        } else {
            gdk_pixbuf_loader_close(loader, nullptr);
        }
        g_object_unref(loader);
    }
    if (icons) gtk_window_set_icon_list(GTK_WINDOW(shell.window), icons);
    g_list_free_full(icons, g_object_unref);
}

std::string make_window(Shell& shell) {
    const WindowOptions& options = shell.spec.window;
    shell.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(shell.window), options.title.c_str());
    gtk_window_set_role(GTK_WINDOW(shell.window), options.label.c_str());
    set_icons(shell);
    if (options.width > 0 && options.height > 0)
        gtk_window_set_default_size(GTK_WINDOW(shell.window), options.width, options.height);
    std::string error = build_web_view(shell);
    if (!error.empty()) {
        gtk_widget_destroy(shell.window);
        shell.window = nullptr;
        return error;
    }
    // The minimum is set on the view, so it is the inner size whatever the decorations take.
    if (options.min_width > 0 || options.min_height > 0)
        gtk_widget_set_size_request(GTK_WIDGET(shell.view), options.min_width, options.min_height);
    gtk_container_add(GTK_CONTAINER(shell.window), GTK_WIDGET(shell.view));
    g_signal_connect(shell.window, "delete-event", G_CALLBACK(on_delete_event), &shell);
    g_signal_connect(shell.window, "destroy", G_CALLBACK(on_window_destroy), &shell);
    gtk_widget_show_all(shell.window);
    return {};
}

void on_close_clicked(GtkButton*, gpointer data) { queue_destroy(*static_cast<Shell*>(data)); }

}  // namespace

void show_page_gone(Shell& shell) {
    if (!shell.window || !shell.view) return;
    // The view stays alive, out of sight: the schemes and the automation session still name it.
    GtkWidget* view = GTK_WIDGET(g_object_ref(shell.view));
    gtk_container_remove(GTK_CONTAINER(shell.window), view);

    GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 16);
    gtk_widget_set_halign(box, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(box, GTK_ALIGN_CENTER);
    gtk_container_set_border_width(GTK_CONTAINER(box), 32);
    GtkWidget* title = gtk_label_new(page_gone_title);
    PangoAttrList* bold = pango_attr_list_new();
    pango_attr_list_insert(bold, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_attr_list_insert(bold, pango_attr_scale_new(1.3));
    gtk_label_set_attributes(GTK_LABEL(title), bold);
    pango_attr_list_unref(bold);
    GtkWidget* text = gtk_label_new(page_gone_text);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 60);
    gtk_label_set_justify(GTK_LABEL(text), GTK_JUSTIFY_CENTER);
    GtkWidget* close = gtk_button_new_with_label(page_gone_close);
    gtk_widget_set_halign(close, GTK_ALIGN_CENTER);
    g_signal_connect(close, "clicked", G_CALLBACK(on_close_clicked), &shell);
    gtk_box_pack_start(GTK_BOX(box), title, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), text, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(box), close, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(shell.window), box);
    gtk_widget_show_all(box);
    gtk_widget_grab_focus(close);
}

void queue_destroy(Shell& shell) {
    if (shell.destroy_queued || !shell.window) return;
    shell.destroy_queued = true;
    // From an idle callback: the request that asked for it is finished first, and no WebKit
    // callback is on the stack when the view goes.
    g_idle_add(destroy_now, &shell);
}

void set_title_bar_theme(const std::string& theme) {
    GtkSettings* settings = gtk_settings_get_default();
    if (!settings) return;
    gboolean dark = theme == "dark" ? TRUE : theme == "light" ? FALSE : original_prefers_dark;
    g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

int run_app(AppSpec spec, std::string& error) {
    remember_main_thread();
    if (!gtk_init_check(nullptr, nullptr)) {
        error = "Could not open a display for the window.";
        return -1;
    }
    if (GtkSettings* settings = gtk_settings_get_default())
        g_object_get(settings, "gtk-application-prefer-dark-theme", &original_prefers_dark, nullptr);

    // Never freed: answers still coming from workers after the loop ends may refer to it.
    auto* shell = new Shell();
    shell->spec = std::move(spec);
    if (shell->spec.setup) {
        std::string failed = shell->spec.setup(shell->spec.window);
        if (!failed.empty()) {
            error = failed;
            return -1;
        }
    }
    Threads threads{post_to_main, spawn_task, on_main_thread};
    shell->transport = std::make_unique<Transport>(
        shell->spec.invoke_key, page_origin, std::move(threads), shell->spec.on_command,
        [shell](const WindowRequest& window, const Responder& responder) { act_on_window(*shell, window, responder); });
    error = make_window(*shell);
    if (!error.empty()) return -1;
    gtk_main();
    // A command that is not a task and had started (a save, say) ends before the process does,
    // as it did when such commands ran on the window's thread.
    if (!shell->transport->wait_for_calls(calls_at_exit_limit))
        std::fputs("Tarnwick: commands still running at exit were left unfinished\n", stderr);
    return 0;
}

}  // namespace tarnwick::webview
