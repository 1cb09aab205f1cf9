// When the page's process ends: load the page again, but not in a loop.
#include <gtest/gtest.h>

#include <vector>

#include "webview/recovery.hpp"

namespace tarnwick::webview {
namespace {

using Step = PageRecovery::Step;
using std::chrono::seconds;

TEST(PageRecovery, ReloadsUnlessTheEndRepeatsAtOnce) {
    struct Case { const char* name; std::vector<int> ends_at_s; std::vector<Step> want; };
    const Case cases[] = {
        {"one end", {0}, {Step::reload}},
        {"ends far apart", {0, 60, 120}, {Step::reload, Step::reload, Step::reload}},
        {"a second end right after the first", {0, 3}, {Step::reload, Step::give_up}},
        {"exactly at the limit", {0, 10}, {Step::reload, Step::give_up}},
        {"just past the limit", {0, 11}, {Step::reload, Step::reload}},
        {"a repeat after a long quiet time", {0, 600, 602}, {Step::reload, Step::reload, Step::give_up}},
        {"once given up, for good", {0, 2, 900}, {Step::reload, Step::give_up, Step::give_up}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageRecovery recovery;
        const auto start = PageRecovery::Clock::now();
        std::vector<Step> got;
        for (int at : c.ends_at_s) got.push_back(recovery.on_page_ended(start + seconds(at)));
        EXPECT_EQ(got, c.want);
    }
}

}  // namespace
}  // namespace tarnwick::webview
