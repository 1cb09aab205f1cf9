// The page's process ending: reload or give up.
#include "webview/recovery.hpp"

namespace tarnwick::webview {

PageRecovery::Step PageRecovery::on_page_ended(Clock::time_point now) {
    if (!gave_up_ && last_end_ && now - *last_end_ <= repeat_within) gave_up_ = true;
    last_end_ = now;
    return gave_up_ ? Step::give_up : Step::reload;
}

}  // namespace tarnwick::webview
