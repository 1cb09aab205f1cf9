// Files dragged onto the window. WebKitGTK under X11 fires the page's drop event with an empty
// file list, so the uri list of the drag is kept here and the start-up script asks for it and
// delivers the files to the page in an ordinary drop event.
#include <chrono>
#include <system_error>

#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

std::vector<std::filesystem::path> paths_of(gchar** uris) {
    std::vector<std::filesystem::path> paths;
    for (gchar** uri = uris; uri && *uri; ++uri) {
        gchar* file = g_filename_from_uri(*uri, nullptr, nullptr);   // null for non-file URIs
        if (!file) continue;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error)) paths.emplace_back(file);
        g_free(file);
    }
    return paths;
}

// It may also run while the drag moves over the view (WebKit can look at the data early), so a new
// drop number is only given when the list changes. A drag without files empties the list, so an
// older drop is never delivered again.
void on_drag_data_received(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint,
                           gpointer user_data) {
    auto& shell = *static_cast<Shell*>(user_data);
    gchar** uris = gtk_selection_data_get_uris(data);
    auto paths = paths_of(uris);
    g_strfreev(uris);
    if (paths == shell.dropped.files) return;
    shell.dropped.files = std::move(paths);
    ++shell.dropped.drop;
}

}  // namespace

void watch_dropped_files(Shell& shell) {
    g_signal_connect(shell.view, "drag-data-received", G_CALLBACK(on_drag_data_received), &shell);
}

Json dropped_listing(const Shell& shell) {
    Json files = Json::array();
    for (const auto& path : shell.dropped.files) {
        std::error_code error;
        auto written = std::filesystem::last_write_time(path, error);
        long long modified_ms = 0;
        if (!error) {
            auto since = std::chrono::file_clock::to_sys(written).time_since_epoch();
            modified_ms = std::chrono::duration_cast<std::chrono::milliseconds>(since).count();
        }
        // A File's type is a bare media type, and empty when unknown.
        std::string_view type = content_type_for(path.filename().string());
        type = type == "application/octet-stream" ? std::string_view() : type.substr(0, type.find(';'));
        files.push_back({{"name", path.filename().string()},
                         {"type", type},
                         {"modified", modified_ms}});
    }
    return {{"drop", shell.dropped.drop}, {"files", std::move(files)}};
}

}  // namespace tarnwick::webview
