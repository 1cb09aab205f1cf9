// The page's process ending: reload or give up.
#include "webview/recovery.hpp"

namespace tarnwick::webview {

PageRecovery::Step PageRecovery::on_page_ended(Clock::time_point now) {
    if (reloading_ || (reloaded_at_ && now - *reloaded_at_ <= repeat_within)) gave_up_ = true;
    reloading_ = !gave_up_;
    return gave_up_ ? Step::give_up : Step::reload;
}

void PageRecovery::on_reloaded(Clock::time_point now) {
    if (!reloading_) return;
    reloading_ = false;
    reloaded_at_ = now;
}

}  // namespace tarnwick::webview
