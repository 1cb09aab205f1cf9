// The "ipc" scheme on WebKit: reads a request whole and hands it to the transport, which decides
// everything else; carries out the page's window actions.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "webview/pool.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

constexpr std::string_view drop_gone = "The dropped file is no longer available.";

void read_dropped_file(const Shell& shell, const WindowRequest& window, const Responder& responder) {
    if (window.drop != shell.dropped.drop || window.index >= shell.dropped.files.size()) {
        responder.answer(Answer::of_error(std::string(drop_gone)));
        return;
    }
    spawn_task([path = shell.dropped.files[window.index], responder] {
        std::error_code error;
        auto size = std::filesystem::file_size(path, error);
        if (error || size > UploadStore::default_max_upload_bytes) {
            responder.answer(Answer::of_error(std::string(drop_gone)));
            return;
        }
        std::ifstream in(path, std::ios::binary);
        Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.is_open() || in.bad()) responder.answer(Answer::of_error(std::string(drop_gone)));
        else responder.answer(Answer::of_bytes(std::move(bytes)));
    });
}

Headers headers_of(WebKitURISchemeRequest* request) {
    Headers headers;
    SoupMessageHeaders* list = webkit_uri_scheme_request_get_http_headers(request);
    if (!list) return headers;
    SoupMessageHeadersIter it;
    soup_message_headers_iter_init(&it, list);
    const char* name = nullptr;
    const char* value = nullptr;
    while (soup_message_headers_iter_next(&it, &name, &value)) headers.add(name, value);
    return headers;
}

// WebKit hands the body over as its form-data stream, which serves the bytes the page sent from
// memory: reading it here costs a copy, while an asynchronous read would add a hop through GLib's
// thread pool (about 0.3 ms) to every call.
bool read_body(WebKitURISchemeRequest* request, Bytes& out) {
    GInputStream* body = webkit_uri_scheme_request_get_http_body(request);
    if (!body) return true;
    char buffer[64 * 1024];
    gssize n = 0;
    GError* error = nullptr;
    while ((n = g_input_stream_read(body, buffer, sizeof buffer, nullptr, &error)) > 0)
        out.insert(out.end(), buffer, buffer + n);
    g_object_unref(body);
    if (!error) return true;
    std::fprintf(stderr, "Tarnwick: a command body could not be read: %s\n", error->message);
    g_error_free(error);
    return false;
}

}  // namespace

void handle_ipc_request(Shell& shell, WebKitURISchemeRequest* request) {
    auto pending = std::make_shared<PendingRequest>(request);
    // Only our own view may call: another view of the context would not carry the key anyway.
    if (webkit_uri_scheme_request_get_web_view(request) != shell.view) {
        std::fputs("Tarnwick: dropped a command call from another view\n", stderr);
        pending->finish(403, {}, {});
        return;
    }
    IpcRequest ipc;
    const char* method = webkit_uri_scheme_request_get_http_method(request);
    ipc.method = method ? method : "GET";
    ipc.path = webkit_uri_scheme_request_get_path(request);
    ipc.headers = headers_of(request);
    if (!read_body(request, ipc.body)) {
        pending->finish(shell.transport->unreadable());
        return;
    }
    shell.transport->receive(std::move(ipc), [pending](IpcResponse response) { pending->finish(std::move(response)); });
}

void act_on_window(Shell& shell, const WindowRequest& window, const Responder& responder) {
    switch (window.action) {
    case WindowRequest::Action::destroy:
        // The page hears back before the window goes, so its destroy() promise settles.
        responder.answer(Answer::null());
        queue_destroy(shell);
        return;
    case WindowRequest::Action::set_theme:
        set_title_bar_theme(window.theme);
        responder.answer(Answer::null());
        return;
    case WindowRequest::Action::dropped_list:
        responder.answer(Answer::of_json(dropped_listing(shell)));
        return;
    case WindowRequest::Action::dropped_file:
        read_dropped_file(shell, window, responder);
        return;
    }
}

}  // namespace tarnwick::webview
