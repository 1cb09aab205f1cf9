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

const std::string key = "rC7.x!a0Kp/3^zQ9[v@w";
const std::string origin = "app://localhost";

struct Finished {
    std::vector<IpcResponse> responses;
    int off_main = 0;   // responses finished on another thread than the window's
};

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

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
                std::lock_guard lock(seen_mutex);
                seen.push_back({call.name, loop.on_main(), call.payload});
            }
            if (call.name == "echo") {
                call.responder.answer(Answer::of_json(call.payload.json));
            } else if (call.name == "later") {
                spawn_task([responder = call.responder] { responder.answer(Answer::of_json("from a worker")); });
            } else if (call.name == "long_text") {
                call.responder.answer(Answer::of_json(std::string(encode_inline_chars + 1, 'x')));
            } else {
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
        {"small command answered at once", post("/echo", R"({"a":1})"), "json", true},
        {"command answered from a worker", post("/later"), "json", false},
        {"long text answered on the window's thread: encoded on a worker", post("/long_text"), "json", false},
        {"large body: read on a worker", post("/echo", R"({"a":")" + std::string(route_inline_bytes, 'y') + "\"}"),
         "json", false},
        {"unknown command", post("/no_such"), "error", true},
        {"upload piece", post("/__upload/u1/0", "abc", nullptr), "json", true},
        {"call without the key", keyless, "none", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Transport transport = make();
        Finished out;
        transport.receive(c.request, finish_into(out));
        EXPECT_EQ(out.responses.size(), c.at_once ? 1u : 0u);
        ASSERT_TRUE(loop.run_until([&] { return !out.responses.empty(); }));
        loop.run_for(std::chrono::milliseconds(20));
        ASSERT_EQ(out.responses.size(), 1u);
        EXPECT_EQ(out.off_main, 0);
        EXPECT_EQ(answer_kind(out.responses[0]), c.kind);
    }
}

TEST_F(TransportTest, WindowActionsGoToTheWindowOnItsThread) {
    std::vector<std::pair<WindowRequest::Action, bool>> acted;
    Transport transport = make([&](const WindowRequest& window, const Responder& responder) {
        acted.emplace_back(window.action, loop.on_main());
        responder.answer(Answer::null());
    });
    Finished out;
    transport.receive(post("/__window/theme", R"({"theme":"dark"})"), finish_into(out));
    ASSERT_EQ(acted.size(), 1u);
    EXPECT_EQ(acted[0], std::make_pair(WindowRequest::Action::set_theme, true));
    ASSERT_EQ(out.responses.size(), 1u);
    EXPECT_EQ(text(out.responses[0].body), "null");
    EXPECT_TRUE(seen.empty()) << "a window action is no command";
}

}  // namespace
}  // namespace tarnwick::webview
