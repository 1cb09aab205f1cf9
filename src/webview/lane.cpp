// The serial lane: one detached thread taking jobs from a queue in order.
#include "webview/lane.hpp"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace tarnwick::webview {

struct Lane::State {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::function<void()>> jobs;
    bool running = false;    // a job is running now
    bool closed = false;     // the Lane is gone: end once the queue is empty
    std::thread::id thread;

    void work() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex);
                running = false;
                changed.notify_all();
                changed.wait(lock, [this] { return !jobs.empty() || closed; });
                if (jobs.empty()) return;
                job = std::move(jobs.front());
                jobs.pop_front();
                running = true;
            }
            run(job);
        }
    }

    // A job that throws must not end the lane, nor the process through std::terminate.
    static void run(std::function<void()>& job) {
        try {
            job();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "Tarnwick: a command lane job ended with an exception: %s\n", e.what());
        } catch (...) {
            std::fputs("Tarnwick: a command lane job ended with an unknown exception\n", stderr);
        }
        // What the job captured is released here, before the lane looks at the queue again.
        job = nullptr;
    }
};

Lane::Lane() : state_(std::make_shared<State>()) {
    // Detached, holding the state: a job that drops the last owner of this Lane must not wait
    // for its own thread to end.
    std::thread worker([state = state_] { state->work(); });
    state_->thread = worker.get_id();
    worker.detach();
}

Lane::~Lane() {
    {
        std::lock_guard lock(state_->mutex);
        state_->closed = true;
    }
    state_->changed.notify_all();
}

void Lane::push(std::function<void()> job) {
    if (!job) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->jobs.push_back(std::move(job));
    }
    state_->changed.notify_all();
}

bool Lane::on_lane() const { return std::this_thread::get_id() == state_->thread; }

bool Lane::wait_idle(std::chrono::milliseconds limit) const {
    std::unique_lock lock(state_->mutex);
    return state_->changed.wait_for(lock, limit, [this] { return state_->jobs.empty() && !state_->running; });
}

}  // namespace tarnwick::webview
