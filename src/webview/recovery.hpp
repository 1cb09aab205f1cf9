// What the window does when the page's process ends: it loads the page again, unless the process
// ended again right after the last time, when loading it again would only loop.
#pragma once

#include <chrono>
#include <optional>

namespace tarnwick::webview {

class PageRecovery {
public:
    using Clock = std::chrono::steady_clock;

    /// An end this soon after the page loaded again counts as the same failure repeating at once.
    /// Counted from the end of that load, not from the end before, so a slow load on a busy
    /// machine does not turn a repeat into a fresh failure and the window into a loop.
    static constexpr std::chrono::seconds repeat_within{10};

    enum class Step { reload, give_up };

    /// The page's process ended at `now`: reload the page, or give up (and from then on always).
    /// An end while the page is still loading again is a repeat too.
    Step on_page_ended(Clock::time_point now);

    /// The page loaded again after an end finished loading at `now`.
    void on_reloaded(Clock::time_point now);

private:
    bool reloading_ = false;
    std::optional<Clock::time_point> reloaded_at_;
    bool gave_up_ = false;
};

}  // namespace tarnwick::webview
