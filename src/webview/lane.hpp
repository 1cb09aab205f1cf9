// A serial lane: jobs run one at a time, in the order they were pushed, on a thread of its own.
// The bridge runs the page's command calls on one, so they keep the page's order and never hold
// the window's thread.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace tarnwick::webview {

class Lane {
public:
    Lane();
    /// Does not wait: the lane's thread ends by itself once the jobs pushed before are done.
    ~Lane();
    Lane(const Lane&) = delete;
    Lane& operator=(const Lane&) = delete;

    /// Queues `job` behind every job pushed before. Safe from any thread, jobs included.
    void push(std::function<void()> job);

    /// True on the lane's own thread.
    bool on_lane() const;

    /// Waits until every job pushed so far has run, at most `limit`; true when they have.
    bool wait_idle(std::chrono::milliseconds limit) const;

private:
    struct State;
    std::shared_ptr<State> state_;   // shared with the lane's thread, which may outlive this object
};

}  // namespace tarnwick::webview
