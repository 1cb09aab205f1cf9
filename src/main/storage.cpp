#include "main/storage.hpp"

#include <condition_variable>
#include <functional>
#include <string>
#include <thread>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/folder_state.hpp"
#include "vault/signin.hpp"
#include "vault/workspace_parts.hpp"
#include "webview/bridge.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace msg {
inline constexpr std::string_view not_utf8 = "The file is not valid UTF-8 text.";
inline constexpr std::string_view day_missing = "The save did not say which day it is; nothing was saved.";
inline constexpr std::string_view empty_workspace = "The workspace text arrived empty; nothing was saved.";
inline constexpr std::string_view workspace_not_utf8 = "The workspace text is not valid UTF-8; nothing was saved.";
inline constexpr std::string_view vault_missing =
    "This data folder holds protected data, but its vault.json is missing: put it back from a copy to open the data.";
}

namespace {

// A protected folder is read and written only for the person signed in to its vault, and the
// lock is held from start to end so no sign-in, lock or other protected command runs beside it.
webview::Answer load_protected(const fs::path& folder) {
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto text = vault::load_data_protected(folder, *state);
    if (!text) return error_answer(keys_replaced_or(access, folder, text.error()));
    return text_answer(*text);
}

webview::Answer save_protected(const fs::path& folder, std::string_view json, std::string_view day) {
    auto access = lock_sign_in();
    vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto outcome = vault::save_data_protected(folder, json, day, *state);
    if (!outcome) return error_answer(keys_replaced_or(access, folder, outcome.error()));
    json::Json answer = outcome->to_json();
    // A save that changed nothing and refused nothing leaves no trace in the log.
    if (outcome->any()) log_activity(*state, "data.save", "", answer);
    return webview::Answer::of_json(std::move(answer));
}

// A version of the file as the file layer sees it: nothing when it is not a regular file (links
// followed, as reading does).
std::optional<files::Entry> identity_of(const fs::path& file) {
    auto entry = files::examine(file, files::Links::followed);
    if (!entry || !entry->is_file) return std::nullopt;
    return *entry;
}

bool same_version(const std::optional<files::Entry>& a, const std::optional<files::Entry>& b) {
    return a && b && a->same_version(*b);
}

}  // namespace

struct EarlyRead::State {
    std::mutex mutex;
    std::condition_variable finished_cv;
    bool finished = false;
    // Set once the read finished well; kept only while the file stays as it was read.
    std::optional<fs::path> file;
    files::Entry identity;
    std::string text;
    std::shared_ptr<const webview::PreparedText> prepared;

    void wait() {
        std::unique_lock lock(mutex);
        finished_cv.wait(lock, [this] { return finished; });
    }
};

namespace {

// The file is looked at before and after reading: a write that came in between makes the read
// worthless, and the caller then reads again itself.
void read_early(EarlyRead::State& state, const std::function<std::optional<fs::path>()>& locate) {
    std::optional<fs::path> file = locate();
    std::optional<files::Entry> before = file ? identity_of(*file) : std::nullopt;
    std::string text;
    std::shared_ptr<const webview::PreparedText> prepared;
    bool good = false;
    if (before) {
        auto content = files::read_all_text(*file);
        if (content && same_version(identity_of(*file), before) && text::is_valid_utf8(*content)) {
            text = std::move(*content);
            prepared = std::make_shared<const webview::PreparedText>(webview::prepare_text(text));
            good = true;
        }
    }
    std::lock_guard lock(state.mutex);
    if (good) {
        state.file = std::move(file);
        state.identity = *before;
        state.text = std::move(text);
        state.prepared = std::move(prepared);
    }
    state.finished = true;
    state.finished_cv.notify_all();
}

void start_reading(std::shared_ptr<EarlyRead::State> state, std::function<std::optional<fs::path>()> locate) {
    std::thread([state = std::move(state), locate = std::move(locate)] {
        try {
            read_early(*state, locate);
        } catch (...) {
            // Out of memory, say: nothing is kept, and load_data reads the file as usual.
            std::lock_guard lock(state->mutex);
            state->file.reset();
            state->finished = true;
            state->finished_cv.notify_all();
        }
    }).detach();
}

}  // namespace

EarlyRead::~EarlyRead() {
    // The reading thread owns its state too; waiting here only keeps it from outliving a test's
    // files.
    if (state_) state_->wait();
}

void EarlyRead::start(const fs::path& file) {
    start_located([file] { return std::optional<fs::path>(file); });
}

void EarlyRead::start_located(std::function<std::optional<fs::path>()> locate) {
    auto state = std::make_shared<State>();
    {
        std::lock_guard lock(mutex_);
        state_ = state;
    }
    start_reading(std::move(state), std::move(locate));
}

std::optional<webview::Answer> EarlyRead::take(const fs::path& file) {
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(mutex_);
        state = std::move(state_);
        state_.reset();
    }
    if (!state) return std::nullopt;
    state->wait();
    std::lock_guard lock(state->mutex);
    if (!state->file || *state->file != file || !same_version(identity_of(file), state->identity))
        return std::nullopt;
    webview::Answer answer = webview::Answer::of_json(webview::Json(std::move(state->text)));
    answer.prepared = std::move(state->prepared);
    state->file.reset();
    return answer;
}

void EarlyRead::wait_until_read() {
    std::shared_ptr<State> state;
    {
        std::lock_guard lock(mutex_);
        state = state_;
    }
    if (state) state->wait();
}

void EarlyRead::drop() {
    std::lock_guard lock(mutex_);
    state_.reset();
}

EarlyRead& early_read() {
    static EarlyRead instance;
    return instance;
}

void start_early_read() {
    // Where the data lives is worked out on the reading thread too: the first look may probe the
    // executable's folder.
    early_read().start_located([]() -> std::optional<fs::path> {
        const fs::path folder = services().data_folder();
        if (vault::vault_exists(folder)) return std::nullopt;
        return folder / workspace_file_name;
    });
}

webview::Answer data_path_in(const fs::path& folder) {
    return text_answer((folder / workspace_file_name).string());
}

webview::Answer load_data_in(const fs::path& folder) {
    if (vault::vault_exists(folder)) {
        early_read().drop();
        return load_protected(folder);
    }
    // Sealed data without vault.json is a protected folder that lost its vault, never an empty
    // plain one: a first plain save would start a readable workspace beside the sealed data.
    if (vault::has_sealed_data(folder)) {
        early_read().drop();
        return error_answer(msg::vault_missing);
    }
    const fs::path path = folder / workspace_file_name;
    if (auto early = early_read().take(path)) return std::move(*early);
    // Only a file that certainly does not exist is an empty workspace; answering "" for a file
    // we failed to read would let the next save replace it with nothing.
    if (auto entry = files::examine(path); !entry) {
        if (files::is_missing(entry)) return text_answer("");
        return error_answer(entry.error());
    }
    auto content = files::read_all_text(path);
    if (!content) return error_answer(content.error());
    if (!text::is_valid_utf8(*content))
        return error_answer("Could not read " + path.string() + ": " + std::string(msg::not_utf8));
    return webview::Answer::of_json(webview::Json(std::move(*content)));
}

webview::Answer save_data_in(const fs::path& folder, std::string_view json, std::string_view day) {
    early_read().drop();
    if (vault::vault_exists(folder)) return save_protected(folder, json, day);
    if (vault::has_sealed_data(folder)) return error_answer(msg::vault_missing);
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    const fs::path path = folder / workspace_file_name;
    backups::keep_workspace_copy(folder, path, day);
    if (auto written = files::write_file_atomic(path, files::as_bytes(json), files::TempName::appended); !written)
        return error_answer(written.error());
    return webview::Answer::null();
}

webview::Answer cmd_data_path(const webview::Call&) { return data_path_in(services().data_folder()); }

webview::Answer cmd_load_data(const webview::Call&) { return load_data_in(services().data_folder()); }

webview::Answer cmd_save_data(const webview::Call& call) {
    if (call.payload.is_raw()) {
        // The page's usual form: the workspace text as the body, the day in "x-day". The text
        // then crosses the bridge once, not escaped into JSON and parsed out again.
        auto day = header_value(call.headers, "x-day");
        if (!day) return error_answer(msg::day_missing);
        auto body = expect_raw_body(call.payload);
        if (!body) return error_answer(body.error());
        const std::string_view json(reinterpret_cast<const char*>(body->data()), body->size());
        // An empty body is a call that lost its text on the way; stored, it would read back as
        // a workspace without any records. Text that is not UTF-8 would be refused by the next
        // load, so it is not stored either.
        if (json.empty()) return error_answer(msg::empty_workspace);
        if (!text::is_valid_utf8(json)) return error_answer(msg::workspace_not_utf8);
        return save_data_in(services().data_folder(), json, *day);
    }
    auto json = args::text(call, "json");
    if (!json) return error_answer(json.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    return save_data_in(services().data_folder(), *json, *day);
}

}  // namespace tarnwick::main
