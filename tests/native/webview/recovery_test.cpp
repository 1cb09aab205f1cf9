// When the page's process ends: load the page again, but not in a loop.
#include <gtest/gtest.h>

#include <vector>

#include "webview/recovery.hpp"

namespace tarnwick::webview {
namespace {

using Step = PageRecovery::Step;
using std::chrono::seconds;

// Events at whole seconds: 'e' the page's process ends, 'l' the page finished loading.
struct Event { char kind; int at_s; };

TEST(PageRecovery, ReloadsUnlessTheEndRepeatsAtOnce) {
    struct Case { const char* name; std::vector<Event> events; std::vector<Step> want; };
    const Case cases[] = {
        {"one end", {{'e', 0}}, {Step::reload}},
        {"ends far apart", {{'e', 0}, {'l', 2}, {'e', 60}, {'l', 62}, {'e', 120}},
         {Step::reload, Step::reload, Step::reload}},
        {"a second end right after the page loaded again", {{'e', 0}, {'l', 1}, {'e', 3}}, {Step::reload, Step::give_up}},
        {"exactly at the limit", {{'e', 0}, {'l', 1}, {'e', 11}}, {Step::reload, Step::give_up}},
        {"just past the limit", {{'e', 0}, {'l', 1}, {'e', 12}}, {Step::reload, Step::reload}},
        // A busy machine: the load took longer than the limit, the repeat still counts.
        {"a slow load, then an end at once", {{'e', 0}, {'l', 25}, {'e', 27}}, {Step::reload, Step::give_up}},
        {"an end while the page is still loading again", {{'e', 0}, {'e', 40}}, {Step::reload, Step::give_up}},
        {"a load that was no reload does not count", {{'l', 0}, {'e', 2}}, {Step::reload}},
        {"a repeat after a long quiet time", {{'e', 0}, {'l', 1}, {'e', 600}, {'l', 601}, {'e', 602}},
         {Step::reload, Step::reload, Step::give_up}},
        {"once given up, for good", {{'e', 0}, {'l', 1}, {'e', 2}, {'l', 3}, {'e', 900}},
         {Step::reload, Step::give_up, Step::give_up}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PageRecovery recovery;
        const auto start = PageRecovery::Clock::now();
        std::vector<Step> got;
        for (const Event& e : c.events) {
            if (e.kind == 'e') got.push_back(recovery.on_page_ended(start + seconds(e.at_s)));
            else recovery.on_reloaded(start + seconds(e.at_s));
        }
        EXPECT_EQ(got, c.want);
    }
}

}  // namespace
}  // namespace tarnwick::webview
