// The task pool behind task commands.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "webview/pool.hpp"

namespace tarnwick::webview {
namespace {

// Collects results from pool jobs and waits for a given count, with a time-out so a broken pool
// fails the test instead of hanging it. Jobs hold it by shared_ptr: the last job may still be
// leaving add() when the test has seen its count and returned (a stack copy then died under it,
// and glibc aborted on the destroyed mutex).
struct Collector {
    std::mutex mutex;
    std::condition_variable changed;
    std::multiset<std::thread::id> threads;

    void add() {
        std::lock_guard lock(mutex);
        threads.insert(std::this_thread::get_id());
        changed.notify_all();
    }
    bool wait_for(std::size_t n) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return threads.size() >= n; });
    }
};

TEST(TaskPool, RunsJobsOnOtherThreads) {
    auto c = std::make_shared<Collector>();
    for (int i = 0; i < 100; ++i) spawn_task([c] { c->add(); });
    ASSERT_TRUE(c->wait_for(100));
    std::lock_guard lock(c->mutex);
    EXPECT_EQ(c->threads.count(std::this_thread::get_id()), 0u);
}

TEST(TaskPool, RunsAtLeastFourJobsAtOnce) {
    // Four jobs that each wait for all four to have started: a pool of fewer workers deadlocks.
    struct Start {
        std::mutex mutex;
        std::condition_variable all_started;
        int started = 0;
    };
    auto start = std::make_shared<Start>();
    auto c = std::make_shared<Collector>();
    for (int i = 0; i < 4; ++i)
        spawn_task([start, c] {
            std::unique_lock lock(start->mutex);
            ++start->started;
            start->all_started.notify_all();
            if (start->all_started.wait_for(lock, std::chrono::seconds(10), [&] { return start->started == 4; })) c->add();
        });
    ASSERT_TRUE(c->wait_for(4));
}

TEST(TaskPool, KeepsWorkingAfterAJobThrows) {
    auto c = std::make_shared<Collector>();
    for (int i = 0; i < 8; ++i) spawn_task([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 8; ++i) spawn_task([c] { c->add(); });
    ASSERT_TRUE(c->wait_for(8));
}

}  // namespace
}  // namespace tarnwick::webview
