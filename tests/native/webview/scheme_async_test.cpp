#include "webview/scheme_async.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

namespace tarnwick::webview {
namespace {

// What the serving thread touches lives as long as that thread needs it, not as long as the test.
struct Seen {
    std::promise<std::thread::id> served_on;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::promise<SchemeResponse> answered;
    std::atomic<int> answers{0};
};

// The window's thread only hands the request over: the answer is made on another thread, while
// the handler has long returned.
TEST(ThreadedScheme, ServesOnAThreadOfItsOwnAndAnswersOnce) {
    auto seen = std::make_shared<Seen>();
    const SchemeHandler handler = threaded_scheme("extras", [seen](const std::string& path) {
        seen->served_on.set_value(std::this_thread::get_id());
        seen->released.wait();
        SchemeResponse response;
        response.body = Bytes(path.begin(), path.end());
        return response;
    });
    EXPECT_EQ(handler.scheme, "extras");

    auto serving = seen->served_on.get_future();
    auto response = seen->answered.get_future();
    handler.handle(SchemeRequest{"/samples%2Fa.png", [seen](SchemeResponse r) {
                                     ++seen->answers;
                                     seen->answered.set_value(std::move(r));
                                 }});
    // The handler returned while the serving thread still waits.
    ASSERT_EQ(serving.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_NE(serving.get(), std::this_thread::get_id());
    seen->release.set_value();
    ASSERT_EQ(response.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const SchemeResponse r = response.get();
    EXPECT_EQ(std::string(r.body.begin(), r.body.end()), "/samples%2Fa.png") << "the path as the page asked it";
    EXPECT_EQ(seen->answers.load(), 1);
}

}  // namespace
}  // namespace tarnwick::webview
