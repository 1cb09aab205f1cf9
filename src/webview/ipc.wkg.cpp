// The "ipc" scheme on WebKit: reads a request whole, routes it through the Bridge and sends the
// answer back on the main thread.
#include <cstdio>
#include <fstream>
#include <iterator>

#include "webview/pool.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

// Bodies up to this size are routed on the main thread; larger ones (JSON parsing) on a worker,
// so the window stays responsive.
constexpr std::size_t route_inline_bytes = 256 * 1024;

constexpr std::string_view drop_gone = "The dropped file is no longer available.";

// A JSON text this long (load_data's workspace, say) takes tens of milliseconds to escape.
constexpr std::size_t encode_inline_chars = 256 * 1024;

// A text whose travelling form was made ahead of the call is ready to go.
bool is_long_text(const Answer& answer) {
    return answer.kind == Answer::Kind::json && !answer.prepared && answer.value.is_string() &&
           answer.value.get_ref<const std::string&>().size() > encode_inline_chars;
}

Responder responder_for(const Shell& shell, std::shared_ptr<PendingRequest> pending) {
    return Responder([bridge = shell.bridge, pending = std::move(pending)](Answer answer) {
        auto hand_over = [pending](IpcResponse response) {
            post_to_main([pending, response = std::move(response)]() mutable { pending->finish(std::move(response)); });
        };
        // Encoding runs where the answer was given, often a worker; only the hand-over to WebKit
        // needs the main thread, which also passes long texts on to a worker.
        if (!on_main_thread()) {
            hand_over(bridge->encode(std::move(answer)));
        } else if (is_long_text(answer)) {
            spawn_task([bridge, hand_over, answer = std::move(answer)]() mutable {
                hand_over(bridge->encode(std::move(answer)));
            });
        } else {
            pending->finish(bridge->encode(std::move(answer)));
        }
    });
}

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

void act(Shell& shell, const std::shared_ptr<PendingRequest>& pending, Routed routed) {
    switch (routed.kind) {
    case Routed::Kind::finished:
        pending->finish(std::move(routed.response));
        return;
    case Routed::Kind::window:
        act_on_window(shell, routed.window, responder_for(shell, pending));
        return;
    case Routed::Kind::command: {
        Call call{std::move(routed.name), std::move(routed.payload), std::move(routed.headers),
                  responder_for(shell, pending)};
        dispatch_call(shell.spec.on_command, std::move(call));
        return;
    }
    }
}

void route_and_act(Shell& shell, std::shared_ptr<PendingRequest> pending, IpcRequest request) {
    // Joining an upload copies up to 1 GiB: like a large body, that is done off the main thread.
    bool heavy = request.body.size() > route_inline_bytes || request.headers.find(upload_header);
    if (!heavy) {
        act(shell, pending, shell.bridge->route(std::move(request)));
        return;
    }
    spawn_task([shell = &shell, pending, request = std::move(request)]() mutable {
        Routed routed = shell->bridge->route(std::move(request));
        post_to_main([shell, pending, routed = std::move(routed)]() mutable { act(*shell, pending, std::move(routed)); });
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
        pending->finish(shell.bridge->encode(Answer::of_error(std::string(msg::command_failed))));
        return;
    }
    route_and_act(shell, std::move(pending), std::move(ipc));
}

}  // namespace tarnwick::webview
