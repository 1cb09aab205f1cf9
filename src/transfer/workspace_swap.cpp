#include "transfer/workspace_swap.hpp"

#include <iterator>
#include <optional>
#include <set>
#include <vector>

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "shared/json.hpp"
#include "transfer/workspace_files.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;
using json::Json;

namespace {

// What the journal records. "prepare": the copy and the staged files are being made (an
// interrupted run removes both); "swap": everything is on disk and the files move into place
// (an interrupted run finishes the move); "back": a failed move is being undone.
struct Journal {
    std::string phase;
    std::string backup;
    std::vector<std::string> old_files;     // the workspace before, all copied into `backup`
    std::vector<std::string> new_files;     // workspace entries from the zip
    std::vector<std::string> extra_files;   // backups, Invoices and Documents entries from the zip
};

struct Paths {
    fs::path folder;
    fs::path staging = folder / staging_folder_name;
    fs::path journal = staging / "journal.json";

    fs::path staged(const std::string& path) const { return staging / "files" / path; }
    fs::path in_place(const std::string& path) const { return folder / path; }
};

std::string without_final_period(std::string text) {
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

std::string lower_first(std::string text) {
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

Json journal_json(const Journal& j) {
    return Json{{"backup", j.backup}, {"extra", j.extra_files}, {"new", j.new_files}, {"old", j.old_files},
                {"phase", j.phase}};
}

// Only paths that stay inside the data folder are taken from the file, whoever wrote it.
bool inside(const std::string& path) { return !path.empty() && normalise_entry_name(path) == path; }

std::optional<Journal> parse_journal(const std::string& text) {
    const Json value = Json::parse(text, nullptr, false);
    if (!value.is_object()) return std::nullopt;
    Journal j{json::json_get_str(value, "phase"), json::json_get_str(value, "backup"), {}, {}, {}};
    const std::string_view prefix = backups::before_import_prefix;
    const std::string name = j.backup.substr(std::min(j.backup.size(), prefix.size()));
    if (!j.backup.starts_with(prefix) || name.empty() || name.find('/') != std::string::npos || !inside(j.backup))
        return std::nullopt;
    using List = std::pair<const char*, std::vector<std::string>*>;
    for (auto [key, list] : {List{"old", &j.old_files}, List{"new", &j.new_files}, List{"extra", &j.extra_files}}) {
        for (const Json& item : json::json_get_arr(value, key)) {
            if (!item.is_string() || !inside(item.get<std::string>())) return std::nullopt;
            list->push_back(item.get<std::string>());
        }
    }
    if (j.phase != "prepare" && j.phase != "swap" && j.phase != "back") return std::nullopt;
    return j;
}

Result<void> write_journal(const Paths& p, const Journal& j) {
    const std::string text = json::dump_compact(journal_json(j));
    if (auto written = files::write_file_atomic(p.journal, files::as_bytes(text)); !written) return written;
    // The staging folder itself is new in the data folder the first time.
    return files::sync_folder(p.folder);
}

enum class Presence { missing, present, unknown };

Presence presence(const fs::path& path, int* err = nullptr) {
    auto entry = files::examine(path);
    if (entry) return Presence::present;
    if (files::is_missing(entry)) return Presence::missing;
    if (err) *err = entry.error().os_error;
    return Presence::unknown;
}

// Nothing exists at <folder>/<path>, and every part of it that exists is a real folder (a link
// or a file on the way is never written through).
bool path_is_free(const fs::path& folder, const std::string& path) {
    fs::path at = folder;
    const fs::path relative(path);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        at /= *part;
        auto entry = files::examine(at);
        if (!entry) return files::is_missing(entry);
        if (std::next(part) == relative.end() || !entry->is_folder) return false;
    }
    return false;
}

bool same_content(const fs::path& a, const fs::path& b) {
    auto left = files::read_all(a);
    auto right = files::read_all(b);
    return left && right && *left == *right;
}

Result<void> move_file(const fs::path& from, const fs::path& to) {
    if (auto made = files::make_folders(to.parent_path()); !made) return fail(files::could_not("write", to, made.error()));
    return files::rename_over(from, to);
}

// Moves each staged file into place and removes the old files the import does not replace.
// Every step can run again: a file already moved is no longer staged. When an interrupted run is
// finished (`recovering`), an old file is removed only while it is exactly what the copy holds,
// so a journal left behind by a finished import can never take a later file away.
Result<void> move_in(const Paths& p, const Journal& j, bool recovering) {
    std::set<fs::path> touched{p.folder};
    for (const std::string& path : j.new_files) {
        int err = 0;
        const Presence staged = presence(p.staged(path), &err);
        if (staged == Presence::unknown) return fail(files::could_not("write", p.in_place(path), err));
        if (staged == Presence::missing) continue;
        if (auto moved = move_file(p.staged(path), p.in_place(path)); !moved) return moved;
        touched.insert(p.in_place(path).parent_path());
    }
    for (const std::string& path : j.extra_files) {
        if (presence(p.staged(path)) != Presence::present || !path_is_free(p.folder, path)) continue;
        if (auto moved = move_file(p.staged(path), p.in_place(path)); !moved) return moved;
        touched.insert(p.in_place(path).parent_path());
    }
    const std::set<std::string> replaced(j.new_files.begin(), j.new_files.end());
    for (const std::string& path : j.old_files) {
        if (replaced.contains(path)) continue;
        if (recovering && !same_content(p.in_place(path), p.folder / j.backup / path)) continue;
        if (auto removed = files::remove_file(p.in_place(path)); !removed && !files::is_missing(removed))
            return fail(files::could_not("remove", p.in_place(path), removed.error()));
    }
    for (const fs::path& folder : touched)
        if (auto synced = files::sync_folder(folder); !synced) return synced;
    return {};
}

// Undoes `move_in`: each imported file in place goes back to staging, then each old file that is
// not in place is written again from the copy (through a temporary file, so a file is whole or
// absent). Every step can run again.
Result<void> move_back(const Paths& p, const Journal& j) {
    for (const std::string& path : j.new_files) {
        if (presence(p.staged(path)) != Presence::missing || presence(p.in_place(path)) != Presence::present) continue;
        if (auto moved = move_file(p.in_place(path), p.staged(path)); !moved) return moved;
    }
    for (const std::string& path : j.old_files) {
        int err = 0;
        const Presence here = presence(p.in_place(path), &err);
        if (here == Presence::present) continue;
        if (here == Presence::unknown) return fail(files::could_not("write", p.in_place(path), err));
        const fs::path copy = p.folder / j.backup / path;
        auto bytes = files::read_all(copy);
        if (!bytes) return bytes.error();
        const fs::path target = p.in_place(path);
        if (auto made = files::make_folders(target.parent_path()); !made)
            return fail(files::could_not("write", target, made.error()));
        if (auto written = files::write_file_atomic(target, *bytes, files::TempName::appended); !written) return written;
    }
    return {};
}

// The journal goes first: once it is gone nothing is moved again. A second try covers a fault of
// the moment; what stays is finished safely by the next start.
void close_journal(const Paths& p) {
    if (!files::remove_file(p.journal)) (void)files::remove_file(p.journal);
    (void)remove_tree(p.staging);
}

// Gives up an import that replaced nothing yet. The journal is set back to "prepare" first (a
// journal that said "swap" would move the files in at the next start): then the next start
// removes what is left here. When even that cannot be written, the copy stays whole for
// whatever the journal says.
void abandon(const Paths& p, Journal j) {
    j.phase = "prepare";
    if (!write_journal(p, j)) return;
    if (!remove_tree(p.folder / j.backup)) return;
    (void)remove_tree(p.staging);
}

Result<ImportDone> roll_back(const Paths& p, Journal j, const Error& cause) {
    j.phase = "back";
    Result<void> back = write_journal(p, j);
    // Without a journal saying so, nothing is moved back: an interrupted run would move the files
    // in again.
    if (back) back = move_back(p, j);
    if (back) {
        close_journal(p);
        return fail(std::string(msg::import_put_back) + lower_first(cause.message));
    }
    return fail("The import failed and putting your data back failed too (" +
                without_final_period(lower_first(back.error().message)) +
                "), so your data from before the import is in " + (p.folder / j.backup).string() + ".");
}

// Writes each accepted entry below the staging folder; extra entries only where their path is
// free in the data folder now.
Result<std::vector<fs::path>> stage_entries(const Paths& p, WorkspaceZip& zip, Journal& j) {
    std::vector<fs::path> staged;
    for (const AcceptedEntry& entry : zip.accepted) {
        // Nothing from the zip may pass for the copy this import makes.
        if (entry.path == j.backup || entry.path.starts_with(j.backup + "/")) continue;
        if (entry.place == Placement::extra && !path_is_free(p.folder, entry.path)) continue;
        auto bytes = zip.reader.read(entry.index);
        if (!bytes) return bytes.error();
        const fs::path target = p.staged(entry.path);
        if (auto made = files::make_folders(target.parent_path()); !made) return made.error();
        if (auto written = files::write_new(target, *bytes); !written) return written.error();
        (entry.place == Placement::extra ? j.extra_files : j.new_files).push_back(entry.path);
        staged.push_back(target);
    }
    return staged;
}

Result<void> prepare(const Paths& p, WorkspaceZip& zip, Journal& j) {
    if (auto written = write_journal(p, j); !written) return written;
    auto old = workspace_files(p.folder);
    if (!old) return old.error();
    j.old_files = std::move(*old);
    if (auto copied = backups::keep_before_import_copy(p.folder, j.old_files, j.backup); !copied) return copied;
    auto staged = stage_entries(p, zip, j);
    if (!staged) return staged.error();
    if (auto synced = files::sync_files(*staged, p.staging); !synced) return synced;
    j.phase = "swap";
    return write_journal(p, j);
}

}  // namespace

Result<ImportDone> replace_workspace(const fs::path& folder, WorkspaceZip& zip, std::string_view stamp) {
    if (auto finished = finish_interrupted_import(folder); !finished) return finished.error();
    const Paths p{folder};
    auto backup = backups::free_before_import_name(folder, stamp);
    if (!backup) return backup.error();
    Journal j{"prepare", *backup, {}, {}, {}};
    if (auto prepared = prepare(p, zip, j); !prepared) {
        abandon(p, j);
        return prepared.error();
    }
    if (auto moved = move_in(p, j, false); !moved) return roll_back(p, std::move(j), moved.error());
    close_journal(p);
    return ImportDone{j.backup, j.new_files.size() + j.extra_files.size()};
}

Result<void> finish_interrupted_import(const fs::path& folder) {
    const Paths p{folder};
    auto staging = files::examine(p.staging);
    if (files::is_missing(staging)) return {};
    auto unfinished = [](const std::string& cause) {
        return fail(std::string(msg::import_not_finished) + lower_first(cause));
    };
    if (!staging) return unfinished(staging.error().message);
    if (!staging->is_folder) return {};   // not ours
    auto text = files::read_all_text(p.journal);
    if (!text) {
        if (!files::is_missing(text)) return unfinished(text.error().message);
        // Stopped before its journal was written: nothing outside staging was touched.
        if (auto removed = remove_tree(p.staging); !removed) return unfinished(removed.error().message);
        return {};
    }
    const auto j = parse_journal(*text);
    if (!j) return unfinished("its journal " + p.journal.string() + " is damaged.");
    if (j->phase == "prepare") {
        if (auto removed = remove_tree(folder / j->backup); !removed) return unfinished(removed.error().message);
        if (auto removed = remove_tree(p.staging); !removed) return unfinished(removed.error().message);
        return {};
    }
    auto done = j->phase == "swap" ? move_in(p, *j, true) : move_back(p, *j);
    if (!done) return unfinished(done.error().message);
    close_journal(p);
    return {};
}

}  // namespace tarnwick::transfer
