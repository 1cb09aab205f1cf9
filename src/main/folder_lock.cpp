/*
 * Holds the lock that makes this process the one writer of a data folder, and finds out who holds
 * it otherwise. A claim runs under one process-wide mutex: it keeps a lock already held on the
 * same folder, or drops the old one, locks the new folder's file, writes this process's note into
 * it and clears out leftover temporaries. When the lock is taken elsewhere, the other copy's note
 * travels back through the claim and becomes a sentence or JSON.
 */
#include "main/folder_lock.hpp"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <limits>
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
    // gethostname need not end a cut name with a zero byte; passing one byte less than the zeroed
    // buffer leaves the last one as the end.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "this computer";
    return name;
}

// When this copy started, as the note shows it.
const std::string& start_time() {
    // Worked out at the first call and then kept, so a lock that moves to another folder writes
    // the same time into the new note.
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

// "<name>.<pid>-<count>.tmp" with a name before it: the process id, or nothing when the name is
// not one a replacement gives its temporary.
std::optional<long long> temporary_owner(std::string_view name) {
    // Reads from the end backwards, since the name in front may itself hold dots and digits.
    // "a.json.4121-7.tmp" loses ".tmp"; the count then starts at 12, the process id runs from 7 up
    // to 11 and a dot stands at 6, which gives 4121.
    constexpr std::string_view suffix = ".tmp";
    if (!name.ends_with(suffix)) return std::nullopt;
    name.remove_suffix(suffix.size());
    const auto digits_before = [&name](std::size_t end) {
        std::size_t start = end;
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
        return start;
    };
    const std::size_t count_start = digits_before(name.size());
    if (count_start == name.size() || count_start == 0 || name[count_start - 1] != '-') return std::nullopt;
    const std::size_t pid_end = count_start - 1, pid_start = digits_before(pid_end);
    // At least one character must come before the dot, so ".4121-7.tmp" is refused. Ten digits are
    // enough for a process id and fit a long long, so std::stoll cannot overflow.
    if (pid_start == pid_end || pid_end - pid_start > 10 || pid_start < 2 || name[pid_start - 1] != '.')
        return std::nullopt;
    return std::stoll(std::string(name.substr(pid_start, pid_end - pid_start)));
}

int remove_stale_in(const fs::path& folder) {
    auto entries = files::list_folder(folder);
    if (!entries) return 0;
    int removed = 0;
    for (const files::Named& entry : *entries) {
        if (!entry.is_file) continue;
        const auto pid = temporary_owner(entry.name);
        if (!pid || process_is_running(*pid)) continue;
        if (files::remove_file(folder / entry.name)) ++removed;
    }
    return removed;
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
        // The note is read without the lock, so it may be absent or half written; the claim is
        // refused all the same, with no holder named.
        if (taken.error().os_error == EWOULDBLOCK) return {false, read_holder(path)};
        return {true, std::nullopt};
    }
    // Ours now, also when a copy that ended left its note behind: the note is replaced.
    (void)taken->rewrite(path, holder_note({this_host(), static_cast<long long>(::getpid()), start_time()}));
    s.lock = std::move(*taken);
    s.folder = folder;
    // No other copy writes here now, so a temporary whose process is gone is a killed write's.
    (void)remove_stale_temporaries(folder);
    return {true, std::nullopt};
}

FolderClaim claim_if_claimed_before(const fs::path& folder) {
    auto found = files::examine(folder / folder_lock_name);
    if (!found || !found->is_file) return {true, std::nullopt};
    return claim_data_folder(folder);
}

// Asking can itself take the lock: where a copy has ended and left its file behind, this process
// takes the folder over and the answer is null.
Json folder_holder_json(const fs::path& folder) {
    const FolderClaim claim = claim_if_claimed_before(folder);
    if (claim.held_here) return nullptr;
    if (!claim.other) return Json::object();
    return Json{{"host", claim.other->host}, {"pid", claim.other->pid}, {"since", claim.other->since}};
}

bool process_is_running(long long pid) {
    // kill with 0 addresses the caller's process group and with a negative number a group or
    // everything, so those would look like running processes; signal 0 only asks and sends
    // nothing.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max()) return false;
    // EPERM: it runs, under another user.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

int remove_stale_temporaries(const fs::path& folder) {
    int removed = 0;
    // The empty string stands for the folder itself. A folder that cannot be listed counts as 0.
    for (const char* below : {"", "data", "templates", "media", "media/thumbs"})
        removed += remove_stale_in(*below ? folder / below : folder);
    const fs::path backups = folder / "backups";
    removed += remove_stale_in(backups);
    if (auto entries = files::list_folder(backups))
        for (const files::Named& entry : *entries)
            if (entry.is_folder) removed += remove_stale_in(backups / entry.name);
    return removed;
}

void release_data_folder() {
    auto& s = lock_state();
    std::lock_guard guard(s.mutex);
    s.lock.release();
    s.folder.clear();
}

}  // namespace tarnwick::main
