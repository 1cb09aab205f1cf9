// Custom schemes whose requests are served away from the main thread: each request gets a thread
// of its own, so reading a large file never holds the window. Portable; the WebKit side only
// hands the request over and finishes the response on the main thread (scheme.wkg.cpp).
#pragma once

#include <functional>
#include <string>

#include "webview/app.hpp"

namespace tarnwick::webview {

/// Answers one request path (as the page asked it, still percent-encoded, starting with "/").
/// Runs on the request's own thread.
using SchemeServer = std::function<SchemeResponse(const std::string& path)>;

/// A handler for `scheme` that copies the request's path on the main thread, returns at once and
/// runs `serve` on a new thread; the response is finished on the main thread. When no thread can
/// be started the request is served on a worker of the task pool instead.
SchemeHandler threaded_scheme(std::string scheme, SchemeServer serve);

}  // namespace tarnwick::webview
