// The custom schemes: "app" serves the embedded page, "ipc" carries commands (ipc.wkg.cpp) and
// the program's own asynchronous schemes ("extras") answer from any thread.
#include <cstdio>
#include <exception>

#include "webview/pool.hpp"
#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

constexpr std::string_view not_found_text = "Not found.";
constexpr std::string_view damaged_text = "The embedded file is damaged.";

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// Statuses not listed fall back on the range: 206 would get "OK", and the 500 sent for a damaged
// file gets "Error".
const char* reason_for(int status) {
    switch (status) {
    case 200: return "OK";
    case 204: return "No Content";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    default: return status < 400 ? "OK" : "Error";
    }
}

// Deletes the vector object itself, so `data` has to be the `Bytes*` made in stream_of(), not the
// pointer to its contents.
void free_bytes(gpointer data) { delete static_cast<Bytes*>(data); }

// Lets the response own the body instead of copying it: answers can be tens of MiB.
GInputStream* stream_of(Bytes body) {
    // The vector goes on the heap because GBytes keeps a bare pointer into its storage, which has
    // to stay valid until the last reference to those bytes is dropped.
    auto* owned = new Bytes(std::move(body));
    GBytes* bytes = g_bytes_new_with_free_func(owned->data(), owned->size(), free_bytes, owned);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
    // The stream holds its own reference to the bytes, so after this the body lives as long as the
    // stream does.
    g_bytes_unref(bytes);
    return stream;
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

HeaderList plain_headers(std::string_view content_type) {
    return {{"Content-Type", std::string(content_type)}, {"Cache-Control", "no-cache"}};
}

// Looks the file up on the main thread, unpacks it on a pool worker, then posts back to the main
// thread to finish the request. The shared `pending` keeps the request alive across both hops; if
// unpacking throws, the last copy goes away and its destructor fails the request.
void answer_asset(Shell& shell, WebKitURISchemeRequest* request) {
    std::string path = decode_uri_path(webkit_uri_scheme_request_get_path(request));
    // A start page of "index.html" becomes "/index.html". The rewritten path also picks the
    // content type further down, so "/" is served with the type of the start page.
    if (path.empty() || path == "/") path = "/" + shell.spec.window.start_page;
    auto pending = std::make_shared<PendingRequest>(request);
    const EmbeddedAsset* asset = shell.spec.assets ? shell.spec.assets->find(path) : nullptr;
    if (asset == nullptr) {
        pending->finish(404, plain_headers("text/plain; charset=utf-8"), bytes_of(not_found_text));
        return;
    }
    // Fonts and template packages take some milliseconds to unpack: not on the main thread.
    spawn_task([pending, asset, path] {
        // `asset` is captured as a plain pointer, so the asset table has to outlive this task.
        auto bytes = decompress_asset(*asset);
        post_to_main([pending, path, bytes = std::move(bytes)]() mutable {
            if (!bytes) {
                std::fprintf(stderr, "Tarnwick: embedded file %s is damaged\n", path.c_str());
                pending->finish(500, plain_headers("text/plain; charset=utf-8"), bytes_of(damaged_text));
                return;
            }
            pending->finish(200, plain_headers(content_type_for(path)), std::move(*bytes));
        });
    });
}

void on_app_request(WebKitURISchemeRequest* request, gpointer data) {
    WindowWork work("a page file request");
    answer_asset(*static_cast<Shell*>(data), request);
}

void on_ipc_request(WebKitURISchemeRequest* request, gpointer data) {
    WindowWork work("a command request");
    handle_ipc_request(*static_cast<Shell*>(data), request);
}

void on_custom_request(WebKitURISchemeRequest* request, gpointer data) {
    WindowWork work("a scheme request");
    // For these schemes `data` is the handler's entry in the spec, not the Shell.
    const auto& handler = *static_cast<const SchemeHandler*>(data);
    auto pending = std::make_shared<PendingRequest>(request);
    SchemeRequest call;
    call.path = webkit_uri_scheme_request_get_path(request);
    if (call.path.empty()) call.path = "/";
    // The handler may keep or copy this function and call it later. The first response to reach
    // finish() wins; if it is never called, dropping the last copy fails the request.
    call.respond = [pending](SchemeResponse response) {
        auto finish = [pending, response = std::move(response)]() mutable {
            HeaderList headers = std::move(response.headers);
            bool has_type = false;
            // A type among the headers wins over `content_type`, whatever its case: with
            // "content-type: text/css" in the list, a `content_type` of "text/plain" is not added.
            for (const auto& [name, value] : headers) has_type |= g_ascii_strcasecmp(name.c_str(), "content-type") == 0;
            if (!has_type && !response.content_type.empty()) headers.emplace_back("Content-Type", response.content_type);
            pending->finish(response.status, std::move(headers), std::move(response.body));
        };
        if (on_main_thread()) finish();
        else post_to_main(std::move(finish));
    };
    try {
        handler.handle(std::move(call));
    } catch (const std::exception& e) {
        // The exception stops here instead of unwinding into WebKit's C code. No response is sent
        // at this point; the request fails once the last holder of `pending` is gone.
        std::fprintf(stderr, "Tarnwick: the %s scheme handler threw: %s\n", handler.scheme.c_str(), e.what());
    }
}

}  // namespace

// Takes a reference of its own, so the request can be answered after the scheme callback has
// returned.
PendingRequest::PendingRequest(WebKitURISchemeRequest* request)
    : request_(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))) {}

PendingRequest::~PendingRequest() {
    // Copied into locals because a posted release runs after this object is gone. The reference
    // taken by the constructor passes to `release`.
    WebKitURISchemeRequest* request = request_;
    bool finished = finished_;
    auto release = [request, finished] {
        if (!finished) {
            GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "The request was never answered.");
            webkit_uri_scheme_request_finish_error(request, error);
            g_error_free(error);
        }
        g_object_unref(request);
    };
    // WebKit objects must not be touched, nor released, off the main thread.
    if (on_main_thread()) release();
    else post_to_main(release);
}

// Call on the main thread: it uses WebKit objects, and `finished_` is a plain flag without a lock.
// Calls after the first are ignored.
void PendingRequest::finish(int status, HeaderList headers, Bytes body) {
    if (finished_) return;
    finished_ = true;
    // Read before the body is moved into the stream, which would leave nothing to measure.
    gint64 length = static_cast<gint64>(body.size());
    GInputStream* stream = stream_of(std::move(body));
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, length);
    webkit_uri_scheme_response_set_status(response, static_cast<guint>(status), reason_for(status));
    SoupMessageHeaders* list = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    for (const auto& [name, value] : headers) {
        // Once a header list is set WebKit ignores set_content_type(), so the type goes in both.
        if (g_ascii_strcasecmp(name.c_str(), "content-type") == 0)
            webkit_uri_scheme_response_set_content_type(response, value.c_str());
        soup_message_headers_append(list, name.c_str(), value.c_str());
    }
    webkit_uri_scheme_response_set_http_headers(response, list);   // takes the list
    webkit_uri_scheme_request_finish_with_response(request_, response);
    g_object_unref(response);
    g_object_unref(stream);
}

void PendingRequest::finish(IpcResponse response) {
    finish(response.status, std::move(response.headers), std::move(response.body));
}

void register_schemes(Shell& shell) {
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(shell.context);
    auto add = [&](const char* scheme, WebKitURISchemeRequestCallback callback, gpointer data) {
        webkit_web_context_register_uri_scheme(shell.context, scheme, callback, data, nullptr);
        // Secure: the page gets crypto.subtle and clipboard access. CORS-enabled: the page at
        // app://localhost may fetch from the other schemes.
        webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
    };
    add("app", on_app_request, &shell);
    add("ipc", on_ipc_request, &shell);
    // WebKit keeps the addresses of the shell and of these entries for its callbacks, so both must
    // stay where they are while requests can arrive; the list must not be changed in a way that
    // moves its entries.
    for (const SchemeHandler& handler : shell.spec.schemes)
        add(handler.scheme.c_str(), on_custom_request, const_cast<SchemeHandler*>(&handler));
}

}  // namespace tarnwick::webview
