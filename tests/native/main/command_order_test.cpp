// Commands sent by the page without waiting for each other, through the bridge's transport as the
// program runs them: the ones that are not tasks run in the order the page sent them.
#include <gtest/gtest.h>

#include "command_harness.hpp"
#include "webview/transport.hpp"
#include "webview/window_loop.hpp"

namespace tarnwick::main {
namespace {

using webview::Bytes;
using webview::IpcRequest;
using webview::IpcResponse;
using webview::Json;

const std::string key = "k3Y.with/odd:chars!!";

IpcRequest post(std::string path, std::string_view body, std::vector<std::pair<std::string, std::string>> headers) {
    IpcRequest r{"POST", std::move(path), {}, Bytes(body.begin(), body.end())};
    r.headers.add("x-tarnwick-key", key);
    for (auto& [n, v] : headers) r.headers.add(n, v);
    return r;
}

class CommandOrder : public testing::CommandHarness {
protected:
    testing::WindowLoop loop;
    webview::Transport transport{key, "app://localhost", loop.threads(),
                                 [](webview::Call&& call) { return dispatch_command(std::move(call)); }, nullptr};
    std::vector<std::string> answers;   // the body of each command answer, in the order they came
    std::size_t pieces_stored = 0;

    void send(IpcRequest request, bool is_command = true) {
        transport.receive(std::move(request), [this, is_command](IpcResponse r) {
            if (is_command) answers.emplace_back(r.body.begin(), r.body.end());
            else pieces_stored += std::string(r.body.begin(), r.body.end()) == "null";
        });
    }
};

// A 2 MB save sent in pieces and a small save sent right after it: the small one ran first and
// the file was left with the older, larger text.
TEST_F(CommandOrder, ALargeSaveAndASmallOneSentTogetherEndWithTheSmallOne) {
    std::string large = R"({"version":2,"invoices":[)";
    while (large.size() < 2'000'000) large += R"({"number":"INV-2026-0042","notes":"Ђорђе"},)";
    large += "{}]}";
    const std::string small = R"({"version":2,"invoices":[]})";
    const std::string large_args = Json{{"json", large}, {"day", "2026-12-17"}}.dump();
    const std::string small_args = Json{{"json", small}, {"day", "2026-12-17"}}.dump();

    // As bridge-script.js sends them: the pieces, and once they are stored the call naming them,
    // then the small call.
    const std::size_t piece = 1 << 20;
    std::size_t count = 0;
    for (std::size_t at = 0; at < large_args.size(); at += piece, ++count)
        send(post("/__upload/up1/" + std::to_string(count), std::string_view(large_args).substr(at, piece), {}), false);
    ASSERT_TRUE(loop.run_until([&] { return pieces_stored == count; }));
    send(post("/save_data", "",
              {{"content-type", "application/json"}, {"x-tarnwick-upload", "up1"}, {"x-tarnwick-pieces", std::to_string(count)}}));
    send(post("/save_data", small_args, {{"content-type", "application/json"}}));

    ASSERT_TRUE(loop.run_until([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (std::vector<std::string>{"null", "null"}));
    const std::string stored = testing::read_text(data / "invoices.json");
    EXPECT_TRUE(stored == small) << "the file holds " << stored.size() << " bytes, not the small text";
}

}  // namespace
}  // namespace tarnwick::main
