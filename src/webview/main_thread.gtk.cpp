// Running work on the main thread: the one way answers and responses get back to GTK.
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <thread>

#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_posted(gpointer data) {
    auto* fn = static_cast<std::function<void()>*>(data);
    try {
        (*fn)();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarnwick: work on the main thread threw: %s\n", e.what());
    }
    delete fn;
    return G_SOURCE_REMOVE;
}

}  // namespace

void remember_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> fn) {
    // An idle source on the default context: it waits for the loop when the loop is not running.
    // g_main_context_invoke would instead run the callback at once on the calling thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), nullptr);
}

}  // namespace tarnwick::webview
