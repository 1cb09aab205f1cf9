// The transport without WebKit: which thread routes, calls and answers, and that every response
// is finished once, on the window's thread (WebKit may be touched nowhere else).
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

#include "webview/pool.hpp"
#include "webview/transport.hpp"
#include "webview/window_loop.hpp"

namespace tarnwick::webview {
namespace {

// Drives a Transport from the test's own thread, which plays the window's thread through
// WindowLoop. A test builds a request with post(), passes it to receive() with a callback from
// finish_into(), and runs the loop until the responses have landed in a Finished. Commands go to
// the handler built in make(), which runs off that thread and logs each call in seen under
// seen_mutex. Upload pieces and window actions are finished inside receive() and never reach the
// handler.
const std::string key = "rC7.x!a0Kp/3^zQ9[v@w";
const std::string origin = "app://localhost";

struct Finished {
    std::vector<IpcResponse> responses;
    int off_main = 0;   // responses finished on another thread than the window's
};

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Passing null for type leaves the content-type header out, as the upload pieces do.
IpcRequest post(std::string path, std::string_view body = "{}", const char* type = "application/json") {
    IpcRequest r{"POST", std::move(path), {}, bytes(body)};
    r.headers.add("x-tarnwick-key", key);
    if (type) r.headers.add("content-type", type);
    return r;
}

std::string answer_kind(const IpcResponse& r) {
    for (const auto& [n, v] : r.headers)
        if (n == "x-tarnwick-answer") return v;
    return "none";
}

class TransportTest : public ::testing::Test {
protected:
    // Where the handler ran and what it got; it answers as the command name asks.
    struct Seen {
        std::string name;
        bool on_main = false;
        Payload payload;
    };

    Transport make(WindowActor on_window = nullptr) {
        auto handler = [this](Call&& call) {
            {
                // The handler runs on another thread than the test body, so seen is locked on both
                // sides. The inner scope frees the mutex before the call is answered.
                std::lock_guard lock(seen_mutex);
                seen.push_back({call.name, loop.on_main(), call.payload});
            }
            if (call.name == "echo") {
                call.responder.answer(Answer::of_json(call.payload.json));
            } else if (call.name == "later") {
                spawn_task([responder = call.responder] { responder.answer(Answer::of_json("from a worker")); });
            } else if (call.name == "long_text") {
                // One character over encode_inline_chars, the smallest text that is too long to be
                // encoded inline.
                call.responder.answer(Answer::of_json(std::string(encode_inline_chars + 1, 'x')));
            } else {
                // False reports an unknown command. The handler has not answered here, yet the
                // page still gets a response of kind "error".
                return false;
            }
            return true;
        };
        return Transport(key, origin, loop.threads(), handler, std::move(on_window));
    }

    Finish finish_into(Finished& out) {
        return [this, &out](IpcResponse r) {
            if (!loop.on_main()) ++out.off_main;
            out.responses.push_back(std::move(r));
        };
    }

    testing::WindowLoop loop;
    std::mutex seen_mutex;
    std::vector<Seen> seen;
};

TEST_F(TransportTest, EveryResponseIsFinishedOnceOnTheWindowsThread) {
    struct Case {
        const char* name;
        IpcRequest request;
        std::string kind;   // the answer's kind header, "none" for a refused call
        bool at_once;       // finished before receive() returns
    };
    IpcRequest keyless{"POST", "/echo", {}, bytes("{}")};
    const Case cases[] = {
        {"command answered on the lane", post("/echo", R"({"a":1})"), "json", false},
        {"command answered from a worker", post("/later"), "json", false},
        {"long text answered on the lane: encoded on a worker", post("/long_text"), "json", false},
        {"unknown command", post("/no_such"), "error", false},
        {"broken JSON", post("/echo", "{"), "error", false},
        {"command call without the key", keyless, "none", false},
        {"upload piece", post("/__upload/u1/0", "abc", nullptr), "json", true},
        {"not a call", post("/__window/open"), "error", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transport transport = make();
        Finished out;
        transport.receive(c.request, finish_into(out));
        // Responses that are not immediate need the loop to run, so the count is still 0 here even
        // if the lane has already answered.
        EXPECT_EQ(out.responses.size(), c.at_once ? 1u : 0u);
        ASSERT_TRUE(loop.run_until([&] { return !out.responses.empty(); }));
        // Keeps the loop going after the first response, so that a wrong second one would arrive
        // before the count is checked.
        loop.run_for(std::chrono::milliseconds(20));
        ASSERT_EQ(out.responses.size(), 1u);
        EXPECT_EQ(out.off_main, 0);
        EXPECT_EQ(answer_kind(out.responses[0]), c.kind);
    }
}

// A large call that the page made first must not be overtaken by a small one made after it
// (the small save ran first and the file kept the older text); neither may hold the window's
// thread while it is read or run.
TEST_F(TransportTest, CommandsReachTheHandlerInTheOrderTheyCameOffTheWindowsThread) {
    Transport transport = make();
    Finished out;
    // The text is 6 characters of opening, 3,145,728 times y and 2 of closing, 3,145,736 in all.
    // Cut at 2,097,152, it leaves 1,048,584 for the second piece.
    const std::string big = R"({"a":")" + std::string(3 << 20, 'y') + "\"}";
    transport.receive(post("/__upload/up1/0", big.substr(0, 2 << 20), nullptr), finish_into(out));
    transport.receive(post("/__upload/up1/1", big.substr(2 << 20), nullptr), finish_into(out));
    // The body is empty: the JSON comes from the two pieces stored under up1, which the headers
    // name along with their number.
    IpcRequest joined = post("/echo", "");
    joined.headers.add("x-tarnwick-upload", "up1");
    joined.headers.add("x-tarnwick-pieces", "2");
    transport.receive(std::move(joined), finish_into(out));
    transport.receive(post("/echo", big), finish_into(out));
    transport.receive(post("/echo", R"({"small":1})"), finish_into(out));
    transport.receive(post("/later"), finish_into(out));
    // Six responses: two for the upload pieces and four for the commands. Only the four commands
    // show up in seen.
    ASSERT_TRUE(loop.run_until([&] { return out.responses.size() == 6; }));
    EXPECT_EQ(out.off_main, 0);
    std::lock_guard lock(seen_mutex);
    ASSERT_EQ(seen.size(), 4u);
    const char* order[] = {"joined", "big", "small", "later"};
    for (std::size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(order[i]);
        EXPECT_FALSE(seen[i].on_main);
    }
    // The full count of y shows that both pieces were joined in order with nothing lost at the
    // cut.
    EXPECT_EQ(seen[0].payload.json["a"].get_ref<const std::string&>().size(), std::size_t{3} << 20);
    EXPECT_EQ(seen[1].payload.json["a"].get_ref<const std::string&>().size(), std::size_t{3} << 20);
    EXPECT_EQ(seen[2].payload.json, (Json{{"small", 1}}));
    EXPECT_EQ(seen[3].name, "later");
}

TEST_F(TransportTest, WindowActionsGoToTheWindowOnItsThread) {
    std::vector<std::pair<WindowRequest::Action, bool>> acted;
    Transport transport = make([&](const WindowRequest& window, const Responder& responder) {
        acted.emplace_back(window.action, loop.on_main());
        responder.answer(Answer::null());
    });
    Finished out;
    transport.receive(post("/__window/theme", R"({"theme":"dark"})"), finish_into(out));
    // The loop is not run before these checks, so the action and its answer must both have
    // happened within receive().
    ASSERT_EQ(acted.size(), 1u);
    EXPECT_EQ(acted[0], std::make_pair(WindowRequest::Action::set_theme, true));
    ASSERT_EQ(out.responses.size(), 1u);
    EXPECT_EQ(text(out.responses[0].body), "null");
    EXPECT_TRUE(seen.empty()) << "a window action is no command";
}

}  // namespace
}  // namespace tarnwick::webview
