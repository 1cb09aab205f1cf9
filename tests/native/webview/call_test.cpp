// Request headers and the one-shot answer channel.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "webview/call.hpp"
#include "webview/pool.hpp"

namespace tarnwick::webview {
namespace {

// Checks that header lookup ignores case and returns the first value added, and that copies of a
// Responder share one answered state. The Responder tests hand in a deliver lambda, answer through
// copies or from several threads, then look at what arrived. Where the lambda captures locals by
// reference, the answers have to be made before that scope ends.
TEST(Headers, LooksNamesUpWithoutRegardToCase) {
    Headers h;
    h.add("X-File-Name", "a%20b.pdf");
    h.add("x-day", "2024-05-01");
    h.add("x-file-name", "second.pdf");
    struct Case { const char* name; const char* lookup; std::optional<std::string_view> want; };
    const Case cases[] = {
        {"same case", "x-day", "2024-05-01"},
        {"upper case lookup", "X-DAY", "2024-05-01"},
        {"first of two wins", "x-file-name", "a%20b.pdf"},
        {"value kept as sent", "X-FILE-NAME", "a%20b.pdf"},
        {"absent", "x-folder", std::nullopt},
        {"prefix is not a match", "x-file", std::nullopt},
        {"longer name is not a match", "x-days", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(h.find(c.lookup), c.want);
    }
}

TEST(Responder, DeliversOnlyTheFirstAnswer) {
    std::vector<Answer> got;
    Responder r([&](Answer a) { got.push_back(std::move(a)); });
    Responder copy = r;
    EXPECT_FALSE(r.answered());
    copy.answer(Answer::of_json(1));
    // This goes through the original after its copy has answered, so got keeps only Json(1) and
    // the error is dropped.
    r.answer(Answer::of_error("Too late."));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].value, Json(1));
    EXPECT_TRUE(r.answered());
}

TEST(Responder, EightThreadsAnsweringAtOnceDeliverOnce) {
    for (int round = 0; round < 50; ++round) {
        std::atomic<int> delivered{0};
        Responder r([&](Answer) { delivered.fetch_add(1); });
        // Holds the threads back until all eight exist; otherwise the first could be done before
        // the last has started, and nothing would collide.
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
            threads.emplace_back([&, i] {
                while (!go.load()) std::this_thread::yield();
                r.answer(Answer::of_json(i));
            });
        go = true;
        for (auto& t : threads) t.join();
        ASSERT_EQ(delivered.load(), 1) << "round " << round;
    }
}

TEST(Responder, ReleasesWhatItHoldsOnceAnswered) {
    // The deliver function holds the WebKit request; it must not outlive the answer.
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    Responder r([held = std::move(held)](Answer) {});
    // The copy is still alive at the check, so the answer itself has to free the deliver function,
    // not the end of the last Responder.
    Responder copy = r;
    r.answer(Answer::null());
    EXPECT_TRUE(watch.expired());
}

TEST(Responder, WithoutChannelIgnoresTheAnswer) {
    Responder r;
    r.answer(Answer::null());
    EXPECT_FALSE(r.answered());
}

}  // namespace
}  // namespace tarnwick::webview
