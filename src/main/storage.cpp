#include "main/storage.hpp"

#include <sys/stat.h>

#include <condition_variable>
#include <functional>
#include <string>
#include <thread>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/messages.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/folder_state.hpp"
#include "vault/workspace_parts.hpp"
#include "webview/bridge.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace msg {
inline constexpr std::string_view not_utf8 = "The file is not valid UTF-8 text.";
}

namespace {

// A protected folder is read and written only for the person signed in to its vault, and the
// lock is held from start to end so no sign-in, lock or other protected command runs beside it.
webview::Answer load_protected(const fs::path& folder) {
    auto access = lock_sign_in();
    const vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto text = vault::load_data_protected(folder, *state);
    if (!text) return error_answer(text.error().message);
    return text_answer(*text);
}

webview::Answer save_protected(const fs::path& folder, std::string_view json, std::string_view day) {
    auto access = lock_sign_in();
    vault::SignInState* state = access.person_in(folder);
    if (!state) return error_answer(msg::locked);
    auto outcome = vault::save_data_protected(folder, json, day, *state);
    if (!outcome) return error_answer(outcome.error().message);
    json::Json answer = outcome->to_json();
    // A save that changed nothing and refused nothing leaves no trace in the log.
    if (outcome->any()) log_activity(*state, "data.save", "", answer);
    return webview::Answer::of_json(std::move(answer));
}

// The day's copy of the file about to be replaced. Any failure only means no copy: the save
// itself must not depend on it. An existing copy is never replaced, so it keeps the data from
// before the day's first save.
void backup_once_per_day(const fs::path& folder, const fs::path& workspace, std::string_view day) {
    const std::string stamp = text::digits_and_dashes(day);
    if (stamp.empty()) return;
    const fs::path backups = folder / "backups";
    const fs::path copy = backups / ("invoices-" + stamp + ".json");
    if (auto existing = files::examine(copy); !(!existing.ok() && files::is_missing(existing.err))) return;
    if (!files::make_folders(backups).ok()) return;
    const auto bytes = files::read_all(workspace);
    if (!bytes.ok()) return;
    (void)files::write_new(copy, bytes.value);
}

// What tells one version of a file from another without reading it. A save replaces the file
// (new inode); an edit in place changes the size or the change and modification times.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    bool operator==(const FileIdentity& o) const {
        return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

std::optional<FileIdentity> identity_of(const fs::path& file) {
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, info.st_mtim, info.st_ctim};
}

}  // namespace

struct EarlyRead::State {
    std::mutex mutex;
    std::condition_variable finished_cv;
    bool finished = false;
    // Set once the read finished well; kept only while the file stays as it was read.
    std::optional<fs::path> file;
    FileIdentity identity;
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
    std::optional<FileIdentity> before = file ? identity_of(*file) : std::nullopt;
    std::string text;
    std::shared_ptr<const webview::PreparedText> prepared;
    bool good = false;
    if (before) {
        auto content = files::read_all_text(*file);
        if (content.ok() && identity_of(*file) == before && text::is_valid_utf8(content.value)) {
            text = std::move(content.value);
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
    if (!state->file || *state->file != file || identity_of(file) != state->identity) return std::nullopt;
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
    const fs::path path = folder / workspace_file_name;
    if (auto early = early_read().take(path)) return std::move(*early);
    // Only a file that certainly does not exist is an empty workspace; answering "" for a file
    // we failed to read would let the next save replace it with nothing.
    if (auto entry = files::examine(path); !entry.ok()) {
        if (files::is_missing(entry.err)) return text_answer("");
        return error_answer(files::could_not("read", path, entry.err));
    }
    auto content = files::read_all_text(path);
    if (!content.ok()) return error_answer(files::could_not("read", path, content.err));
    if (!text::is_valid_utf8(content.value))
        return error_answer("Could not read " + path.string() + ": " + std::string(msg::not_utf8));
    return webview::Answer::of_json(webview::Json(std::move(content.value)));
}

webview::Answer save_data_in(const fs::path& folder, std::string_view json, std::string_view day) {
    early_read().drop();
    if (vault::vault_exists(folder)) return save_protected(folder, json, day);
    if (auto made = files::make_folders(folder); !made.ok())
        return error_answer(files::could_not("create", folder, made.err));
    const fs::path path = folder / workspace_file_name;
    if (files::examine(path).ok()) backup_once_per_day(folder, path, day);
    if (auto written = files::write_file_tmp_appended(path, files::as_bytes(json)); !written)
        return error_answer(written.error());
    return webview::Answer::null();
}

webview::Answer cmd_data_path(const webview::Call&) { return data_path_in(services().data_folder()); }

webview::Answer cmd_load_data(const webview::Call&) { return load_data_in(services().data_folder()); }

webview::Answer cmd_save_data(const webview::Call& call) {
    auto json = args::text(call, "json");
    if (!json) return error_answer(json.error());
    auto day = args::text(call, "day");
    if (!day) return error_answer(day.error());
    return save_data_in(services().data_folder(), *json, *day);
}

}  // namespace tarnwick::main
