// What the window does when the page's process ends: it loads the page again, unless the process
// ended again right after the last time, when loading it again would only loop.
#pragma once

#include <chrono>
#include <optional>

namespace tarnwick::webview {

class PageRecovery {
public:
    using Clock = std::chrono::steady_clock;

    /// A second end this soon after the one before counts as the same failure repeating at once.
    static constexpr std::chrono::seconds repeat_within{10};

    enum class Step { reload, give_up };

    /// The page's process ended at `now`: reload the page, or give up (and from then on always).
    Step on_page_ended(Clock::time_point now);

private:
    std::optional<Clock::time_point> last_end_;
    bool gave_up_ = false;
};

}  // namespace tarnwick::webview
