// The window's thread as a test runs it: jobs posted to it wait until the test runs them, so a
// test sees what the transport leaves for the window's thread and what it does elsewhere.
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "webview/pool.hpp"
#include "webview/transport.hpp"

namespace tarnwick::testing {

class WindowLoop {
public:
    void post(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_all();
    }

    /// True on the thread that made the loop.
    bool on_main() const { return std::this_thread::get_id() == id_; }

    /// Runs posted jobs until `done` holds; false when 10 s pass without it.
    bool run_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done())
            if (!run_one_before(end)) return done();
        return true;
    }

    /// Runs what is posted during the next `quiet`, for checks that nothing more arrives.
    void run_for(std::chrono::milliseconds quiet) {
        const auto end = std::chrono::steady_clock::now() + quiet;
        while (run_one_before(end)) {
        }
    }

    /// This loop as the window's thread, with the task pool as the workers.
    webview::Threads threads() {
        return {[this](std::function<void()> job) { post(std::move(job)); }, webview::spawn_task,
                [this] { return on_main(); }};
    }

private:
    // Runs the next posted job, waiting for one until `end`; false when none came.
    bool run_one_before(std::chrono::steady_clock::time_point end) {
        std::unique_lock lock(mutex_);
        if (!ready_.wait_until(lock, end, [&] { return !jobs_.empty(); })) return false;
        auto job = std::move(jobs_.front());
        jobs_.pop_front();
        lock.unlock();
        job();
        return true;
    }

    std::thread::id id_ = std::this_thread::get_id();
    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

}  // namespace tarnwick::testing
