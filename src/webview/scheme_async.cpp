/*
 * Wraps a serve function in a handler that answers requests off the calling thread.
 */
#include "webview/scheme_async.hpp"

#include <memory>
#include <system_error>
#include <thread>

#include "webview/pool.hpp"

namespace tarnwick::webview {

SchemeHandler threaded_scheme(std::string scheme, SchemeServer serve) {
    // Requests share this one function, which may run on several threads at once.
    auto shared = std::make_shared<const SchemeServer>(std::move(serve));
    return {std::move(scheme), [shared](SchemeRequest request) {
                auto job = [shared, request = std::move(request)] { request.respond((*shared)(request.path)); };
                try {
                    // The job is copied, not moved, so it is still whole for the fallback when
                    // starting the thread throws.
                    std::thread(job).detach();
                } catch (const std::system_error&) {
                    // Out of threads: a pool worker still keeps the window free.
                    spawn_task(std::move(job));
                }
            }};
}

}  // namespace tarnwick::webview
