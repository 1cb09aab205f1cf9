// The task pool behind task commands.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>

#include "webview/pool.hpp"

namespace tarnwick::webview {
namespace {

// Collects results from pool jobs and waits for a given count, with a time-out so a broken pool
// fails the test instead of hanging it.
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
    Collector c;
    for (int i = 0; i < 100; ++i) spawn_task([&] { c.add(); });
    ASSERT_TRUE(c.wait_for(100));
    EXPECT_EQ(c.threads.count(std::this_thread::get_id()), 0u);
}

TEST(TaskPool, RunsAtLeastFourJobsAtOnce) {
    // Four jobs that each wait for all four to have started: a pool of fewer workers deadlocks.
    std::mutex mutex;
    std::condition_variable all_started;
    int started = 0;
    Collector c;
    for (int i = 0; i < 4; ++i)
        spawn_task([&] {
            std::unique_lock lock(mutex);
            ++started;
            all_started.notify_all();
            if (!all_started.wait_for(lock, std::chrono::seconds(10), [&] { return started == 4; })) return;
            // The test's mutex is gone once the fourth result arrives; it must be released first
            // (unlocking it afterwards corrupted the next test's memory now and then).
            lock.unlock();
            c.add();
        });
    ASSERT_TRUE(c.wait_for(4));
}

TEST(TaskPool, KeepsWorkingAfterAJobThrows) {
    Collector c;
    for (int i = 0; i < 8; ++i) spawn_task([] { throw std::runtime_error("job failed"); });
    for (int i = 0; i < 8; ++i) spawn_task([&] { c.add(); });
    ASSERT_TRUE(c.wait_for(8));
}

}  // namespace
}  // namespace tarnwick::webview
