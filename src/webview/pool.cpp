// The process-wide task pool: plain std::thread workers taking jobs from one queue.
#include "webview/pool.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnwick::webview {

namespace {

class TaskPool {
public:
    TaskPool() {
        unsigned count = std::max(4u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < count; ++i) std::thread([this] { work(); }).detach();
    }

    void push(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
        }
        ready_.notify_one();
    }

private:
    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                ready_.wait(lock, [this] { return !jobs_.empty(); });
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            run(job);
        }
    }

    // A job that throws must not take the whole process down with std::terminate.
    static void run(std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Tarnwick: a task ended with an exception: %s\n", e.what());
        } catch (...) {
            std::fputs("Tarnwick: a task ended with an unknown exception\n", stderr);
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> jobs_;
};

TaskPool& pool() {
    // Never destroyed: detached workers may still wait on the queue while the process exits.
    static TaskPool* instance = new TaskPool();
    return *instance;
}

}  // namespace

void spawn_task(std::function<void()> job) {
    if (job) pool().push(std::move(job));
}

}  // namespace tarnwick::webview
