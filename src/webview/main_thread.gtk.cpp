// Running work on the main thread: the one way answers and responses get back to GTK. In test
// runs it also reports our work that held the main thread, and with it the window, too long.
#include <glib.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <exception>
#include <thread>

#include "webview/shell.wkg.hpp"

namespace tarnwick::webview {

namespace {

std::atomic<std::thread::id> main_thread_id{};

// Processor time, not wall time: what our code spent, whatever else the machine is doing.
constexpr double reported_work_ms = 50;

double thread_cpu_ms() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

gboolean run_posted(gpointer data) {
    WindowWork work("posted work");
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

WindowWork::WindowWork(const char* what) : what_(what), start_ms_(thread_cpu_ms()) {}

WindowWork::~WindowWork() {
    static const bool reporting = automation_requested();
    if (!reporting) return;
    const double spent = thread_cpu_ms() - start_ms_;
    if (spent > reported_work_ms)
        std::fprintf(stderr, "Tarnwick: the window's thread was busy for %.0f ms in one go (%s)\n", spent, what_);
}

void remember_main_thread() { main_thread_id = std::this_thread::get_id(); }

bool on_main_thread() { return main_thread_id.load() == std::this_thread::get_id(); }

void post_to_main(std::function<void()> fn) {
    // An idle source on the default context: it waits for the loop when the loop is not running.
    // g_main_context_invoke would instead run the callback at once on the calling thread.
    g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(fn)), nullptr);
}

}  // namespace tarnwick::webview
