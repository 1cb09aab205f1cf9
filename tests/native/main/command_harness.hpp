// Runs commands through the dispatcher against a temporary data folder and a recording desktop,
// and waits for the one answer (task commands answer from a worker thread).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "extras/extras_folder.hpp"
#include "main/commands.hpp"
#include "main/services.hpp"
#include "shared/files.hpp"
#include "shared/clock.hpp"
#include "shared/json.hpp"
#include "shared/os.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::testing {

namespace fs = std::filesystem;
using webview::Answer;
using webview::Headers;
using webview::Json;
using webview::Payload;

/// Records the waits a command asked for instead of waiting.
struct RecordingSleeper {
    std::shared_ptr<std::vector<std::chrono::seconds>> waits = std::make_shared<std::vector<std::chrono::seconds>>();
    void operator()(std::chrono::seconds duration) const { waits->push_back(duration); }
};

/// Records what the commands asked of the desktop; fails every call when `failure` is set.
struct FakeOs final : Os {
    struct Request {
        std::string what;   // "reveal-select", "reveal-open" or "open-uri"
        std::string target;
    };
    std::vector<Request> requests;
    std::optional<std::string> failure;

    Result<void> reveal(const fs::path& path, Reveal how) override {
        requests.push_back({how == Reveal::select ? "reveal-select" : "reveal-open", path.string()});
        if (failure) return fail(*failure);
        return {};
    }
    Result<void> open_uri(const std::string& uri) override {
        requests.push_back({"open-uri", uri});
        if (failure) return fail(*failure);
        return {};
    }
};

/// How an answer reads in a test: "error: <sentence>", "json: <compact JSON>" or "bytes: <n>".
inline std::string show(const Answer& a) {
    switch (a.kind) {
        case Answer::Kind::error: return "error: " + a.error;
        case Answer::Kind::json: return "json: " + json::dump_compact(a.value);
        case Answer::Kind::raw: return "bytes: " + std::to_string(a.bytes.size());
    }
    return "?";
}

struct Delivery {
    Answer answer;
    std::thread::id thread;
};

class CommandHarness : public ::testing::Test {
protected:
    CommandHarness() : saved_(main::services()), saved_places_(extras::install_places()) {
        // No command run by a test waits or reads the real clock.
        main::services() = {[this] { return data; }, &os, &clock, sleeper};
        // Nor looks beside the test program for extras.
        extras::install_places() = [this] { return extras::InstallPlaces{tmp / "app", tmp / "default"}; };
    }
    ~CommandHarness() override {
        main::services() = saved_;
        extras::install_places() = saved_places_;
        files::seam::reset();
    }

    /// Dispatches and waits for the answer; nothing when the name is not a command (and then
    /// no answer may ever come).
    std::optional<Delivery> dispatch(std::string name, Payload payload, Headers headers = {}) {
        auto promise = std::make_shared<std::promise<Delivery>>();
        auto future = promise->get_future();
        webview::Call call{std::move(name), std::move(payload), std::move(headers),
                           webview::Responder([promise](Answer a) {
                               promise->set_value({std::move(a), std::this_thread::get_id()});
                           })};
        auto responder = call.responder;
        if (!main::dispatch_command(std::move(call))) {
            EXPECT_FALSE(responder.answered());
            return std::nullopt;
        }
        if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "no answer within 10 s";
            return std::nullopt;
        }
        return future.get();
    }

    /// The answer as text (see `show`), or "not found".
    std::string run(std::string name, Payload payload, Headers headers = {}) {
        auto d = dispatch(std::move(name), std::move(payload), std::move(headers));
        return d ? show(d->answer) : "not found";
    }
    std::string run(std::string name, const char* json_args = "{}") {
        return run(std::move(name), Payload::of_json(Json::parse(json_args)));
    }
    std::string run_raw(std::string name, std::string body, Headers headers = {}) {
        return run(std::move(name), Payload::of_raw(webview::Bytes(body.begin(), body.end())), std::move(headers));
    }

    TempFolder tmp;
    fs::path data = tmp / "data";
    FakeOs os;
    FakeClock clock;
    RecordingSleeper sleeper;

private:
    main::Services saved_;
    std::function<extras::InstallPlaces()> saved_places_;
};

}  // namespace tarnwick::testing
