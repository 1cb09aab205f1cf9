// One running copy of the program writes to a data folder at a time. The copy that starts first
// holds a lock on <folder>/.tarnwick-lock (an exclusive flock through the file layer) and notes
// in that file who it is: host, process id and start time. A second copy sees the lock taken,
// reads the note, shows it and writes nothing (the page's memory mode). The system lets go of the
// lock when its holder ends in any way, so a copy that was closed or killed is taken over by the
// next one. The data folder is worked out again for every command, so when data-location.txt
// names another folder the lock moves with it.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "shared/json.hpp"
#include "shared/result.hpp"

namespace tarnwick::main {

inline constexpr std::string_view folder_lock_name = ".tarnwick-lock";

/// Who holds a folder, as its lock file says.
struct FolderHolder {
    std::string host;
    long long pid = 0;
    std::string since;   // "2026-12-18 10:30 UTC"
};

/// The lock file's text for a holder, and the holder it names (nothing for a note that cannot
/// be read: a copy killed while writing it, or an older file).
std::string holder_note(const FolderHolder& holder);
std::optional<FolderHolder> holder_from_note(std::string_view note);

/// "Tarnwick on <host> (process <pid>, started <since>) is using this data folder, so nothing
/// is saved here." or, without a readable note, "Another copy of Tarnwick is using this data
/// folder, so nothing is saved here."
std::string folder_in_use_text(const std::optional<FolderHolder>& holder);

/// What a claim found.
struct FolderClaim {
    bool held_here = false;                 // this process holds the folder (or nothing exists to hold yet)
    std::optional<FolderHolder> other;      // the other copy's note, when another copy holds it
};

/// Takes or keeps this process's lock on `folder`, letting go of a lock on any other folder.
/// Taking the lock (at start, or over from a copy that ended) removes the stale temporaries.
/// A folder that does not exist yet is not locked (the first save creates it; the next claim
/// locks it). A lock that cannot be taken for another reason (a read-only folder, a file system
/// without locks) does not stop the program: it goes on as before, unguarded.
FolderClaim claim_data_folder(const std::filesystem::path& folder);

/// `claim_data_folder`, but only where a lock file exists: a folder no copy ever claimed gets
/// none from a question that writes nothing itself.
FolderClaim claim_if_claimed_before(const std::filesystem::path& folder);

/// {"host","pid","since"} of the copy holding `folder` ({} when its note cannot be read), or null
/// when this process may write it (by `claim_if_claimed_before`).
json::Json folder_holder_json(const std::filesystem::path& folder);

/// Whether a process id names a running process on this computer.
bool process_is_running(long long pid);

/// Removes the temporaries that copies killed in the middle of a write left behind: files named
/// "<name>.<pid>-<count>.tmp" (the names every replacement gives its temporary) whose process is
/// no longer running, in the folders the program writes below `folder` (the folder itself,
/// data, templates, media, media/thumbs, backups and the folders directly in backups). Nothing
/// else is touched: no link, no folder, no file named otherwise. Returns how many it removed; a
/// file that cannot be removed stays for the next start.
int remove_stale_temporaries(const std::filesystem::path& folder);

/// Lets go of any folder this process holds (tests; the system does it when the process ends).
void release_data_folder();

}  // namespace tarnwick::main
