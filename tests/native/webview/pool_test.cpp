// The task pool behind task commands, and the serial lane behind the other commands.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "webview/lane.hpp"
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

// Jobs pushed from several threads at once, some of them slow and some throwing, still run one at
// a time, each thread's jobs in its order, all on the lane's one thread.
TEST(Lane, RunsJobsOneAtATimeInTheOrderPushed) {
    Lane lane;
    std::mutex mutex;
    std::vector<std::pair<int, int>> ran;   // (pusher, sequence)
    std::set<std::thread::id> threads;
    int running = 0, overlapped = 0;
    std::vector<std::thread> pushers;
    for (int p = 0; p < 4; ++p)
        pushers.emplace_back([&, p] {
            for (int i = 0; i < 50; ++i)
                lane.push([&, p, i] {
                    {
                        std::lock_guard lock(mutex);
                        overlapped += running++ > 0;
                        ran.emplace_back(p, i);
                        threads.insert(std::this_thread::get_id());
                    }
                    if (i % 10 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    std::lock_guard lock(mutex);
                    --running;
                    if (i % 7 == 0) throw std::runtime_error("job failed");
                });
        });
    for (auto& t : pushers) t.join();
    ASSERT_TRUE(lane.wait_idle(std::chrono::seconds(10)));
    std::lock_guard lock(mutex);
    ASSERT_EQ(ran.size(), 200u);
    EXPECT_EQ(overlapped, 0);
    EXPECT_EQ(threads.size(), 1u);
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    int next[4] = {};
    for (auto [p, i] : ran) EXPECT_EQ(i, next[p]++) << "pusher " << p;
}

TEST(Lane, KnowsItsThreadAndWaitsForWhatWasPushed) {
    Lane lane;
    EXPECT_FALSE(lane.on_lane());
    std::atomic<bool> seen_on_lane{false}, finished{false};
    lane.push([&] {
        seen_on_lane = lane.on_lane();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    });
    EXPECT_FALSE(lane.wait_idle(std::chrono::milliseconds(1)));
    ASSERT_TRUE(lane.wait_idle(std::chrono::seconds(10)));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(seen_on_lane);
}

// The last owner of a lane may be released by one of its own jobs: that must not wait for the
// lane's own thread (a deadlock), and the jobs pushed before still run.
TEST(Lane, MayBeDroppedByItsOwnJob) {
    auto lane = std::make_shared<Lane>();
    Collector c;
    std::weak_ptr<Lane> weak = lane;
    std::promise<void> released;
    lane->push([held = lane, released = released.get_future().share()]() mutable {
        released.wait();
        held.reset();   // the last owner now
    });
    lane->push([&] { c.add(); });
    lane.reset();
    released.set_value();
    ASSERT_TRUE(c.wait_for(1));
    EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace tarnwick::webview
