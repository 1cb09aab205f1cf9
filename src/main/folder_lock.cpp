#include "main/folder_lock.hpp"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>

#include "shared/clock.hpp"
#include "shared/files.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using json::Json;

namespace {

struct FolderLockState {
    std::mutex mutex;
    fs::path folder;
    files::HeldLock lock;
};

FolderLockState& lock_state() {
    static FolderLockState state;
    return state;
}

std::string this_host() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "this computer";
    return name;
}

// When this copy started, as the note shows it.
const std::string& start_time() {
    static const std::string text = [] {
        const std::time_t now = static_cast<std::time_t>(unix_now());
        std::tm utc{};
        ::gmtime_r(&now, &utc);
        char out[32];
        std::strftime(out, sizeof out, "%Y-%m-%d %H:%M UTC", &utc);
        return std::string(out);
    }();
    return text;
}

std::optional<FolderHolder> read_holder(const fs::path& lock_path) {
    auto note = files::read_all_text(lock_path);
    if (!note) return std::nullopt;
    return holder_from_note(*note);
}

}  // namespace

std::string holder_note(const FolderHolder& holder) {
    return json::dump_compact(Json{{"host", holder.host}, {"pid", holder.pid}, {"since", holder.since}}) + "\n";
}

std::optional<FolderHolder> holder_from_note(std::string_view note) {
    const Json parsed = Json::parse(note, nullptr, false);
    if (!parsed.is_object()) return std::nullopt;
    const auto host = parsed.find("host"), pid = parsed.find("pid"), since = parsed.find("since");
    if (host == parsed.end() || !host->is_string() || pid == parsed.end() || !pid->is_number_integer() ||
        since == parsed.end() || !since->is_string())
        return std::nullopt;
    return FolderHolder{host->get<std::string>(), pid->get<long long>(), since->get<std::string>()};
}

std::string folder_in_use_text(const std::optional<FolderHolder>& holder) {
    if (!holder) return "Another copy of Tarnwick is using this data folder, so nothing is saved here.";
    return "Tarnwick on " + holder->host + " (process " + std::to_string(holder->pid) + ", started " + holder->since +
           ") is using this data folder, so nothing is saved here.";
}

FolderClaim claim_data_folder(const fs::path& folder) {
    auto& s = lock_state();
    std::lock_guard guard(s.mutex);
    if (s.lock.held() && s.folder == folder) return {true, std::nullopt};
    // The folder moved (data-location.txt changed) or was never held: the old one is let go.
    s.lock.release();
    s.folder.clear();
    auto found = files::examine(folder, files::Links::followed);
    if (!found || !found->is_folder) return {true, std::nullopt};
    const fs::path path = folder / folder_lock_name;
    auto taken = files::lock_file(path, files::LockWait::fail_if_held);
    if (!taken) {
        if (taken.error().os_error == EWOULDBLOCK) return {false, read_holder(path)};
        return {true, std::nullopt};
    }
    // Ours now, also when a copy that ended left its note behind: the note is replaced.
    (void)taken->rewrite(path, holder_note({this_host(), static_cast<long long>(::getpid()), start_time()}));
    s.lock = std::move(*taken);
    s.folder = folder;
    return {true, std::nullopt};
}

FolderClaim claim_if_claimed_before(const fs::path& folder) {
    auto found = files::examine(folder / folder_lock_name);
    if (!found || !found->is_file) return {true, std::nullopt};
    return claim_data_folder(folder);
}

Json folder_holder_json(const fs::path& folder) {
    const FolderClaim claim = claim_if_claimed_before(folder);
    if (claim.held_here) return nullptr;
    if (!claim.other) return Json::object();
    return Json{{"host", claim.other->host}, {"pid", claim.other->pid}, {"since", claim.other->since}};
}

void release_data_folder() {
    auto& s = lock_state();
    std::lock_guard guard(s.mutex);
    s.lock.release();
    s.folder.clear();
}

}  // namespace tarnwick::main
