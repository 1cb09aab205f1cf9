// The one file-operations layer: every read, write, rename, unlink, mkdir and fsync of the data
// folder goes through here, so tests can count operations and make any one of them fail or end
// the process. Error values carry the system's error text; the callers put it into their own
// "Could not ..." sentence with the path they want the user to see.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::files {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;

/// The system's text for an errno value, as one sentence: "No space left on device.".
std::string error_text(int err);

/// True for the errors that mean "there is no such entry" (ENOENT, and ENOTDIR: a part of the
/// path is not a folder, so nothing can exist below it). Every other failure to examine a path
/// is a real failure and must not be read as "missing".
bool is_missing(int err);

/// What an examination of a path found.
struct Entry {
    bool is_folder = false;
    bool is_file = false;
    std::uint64_t size_bytes = 0;
};

/// The outcome of one operation: its value, or the errno of its failure.
template <class T>
struct Op {
    T value{};
    int err = 0;   // 0 on success
    bool ok() const { return err == 0; }
    std::string text() const { return error_text(err); }
};

/// lstat: the entry itself, a link is not followed (a link named like a data file counts as
/// present).
Op<Entry> examine(const fs::path& path);

/// The whole file. A folder fails with EISDIR.
Op<Bytes> read_all(const fs::path& path);

/// One entry of a folder listing: its name and whether it is a plain file (links are not
/// followed, so a link is neither a file nor a folder).
struct Named {
    std::string name;
    bool is_file = false;
    bool is_folder = false;
};

/// The entries of a folder, "." and ".." left out, sorted by name (byte order).
Op<std::vector<Named>> list_folder(const fs::path& folder);
/// The same into a string (no copy for callers that need text).
Op<std::string> read_all_text(const fs::path& path);

/// Creates or truncates `path` and writes all bytes. With `sync` the data is flushed to disk
/// before the file is closed (one more counted operation).
Op<bool> write_all(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync);

/// Creates `path` only when nothing of that name exists (O_EXCL) and writes all bytes; a partly
/// written copy is removed again. Used for copies that must never replace an earlier one. With
/// `sync` the data is flushed to disk before the file is closed (one more counted operation).
Op<bool> write_new(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync = false);

/// The end of a file: its whole size and its last bytes.
struct Tail {
    std::uint64_t size_bytes = 0;
    std::string bytes;   // the last min(size_bytes, max_bytes) bytes
};

/// The last `max_bytes` bytes of the regular file at `path`, for reading a long file from its
/// end. A link in its place is not followed (ELOOP); a folder fails with EISDIR and any other
/// kind of entry with EINVAL (opened without waiting, so a pipe put there cannot hang us).
Op<Tail> read_tail(const fs::path& path, std::uint64_t max_bytes);

/// Appends all bytes to the regular file at `path` in one write, creating it when missing; a link
/// in its place is not followed (ELOOP), any other kind of entry fails with EINVAL. A write that
/// fails part-way is cut back to the old length, so the file never keeps part of `bytes`. With
/// `sync` the data is flushed to disk before the file is closed (one more counted operation), and
/// a file this call created also has its folder flushed (one more), so it survives a power loss.
Op<bool> append(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync);

/// rename(2): replaces `to` in one step on the same file system.
Op<bool> rename_over(const fs::path& from, const fs::path& to);

/// Swaps two existing entries (files or folders) in one step: renameat2 with RENAME_EXCHANGE.
/// File systems without it fail with EINVAL.
Op<bool> exchange(const fs::path& a, const fs::path& b);

/// unlink(2).
Op<bool> remove_file(const fs::path& path);

/// `path` and, for a folder, everything in it; links are removed, never followed. Stops at the
/// first failure; a path that does not exist is a failure the caller may take as done.
Op<bool> remove_tree(const fs::path& path);

/// The folder with every missing parent; an existing folder is no error.
Op<bool> make_folders(const fs::path& folder);

/// fsync of a folder, so a rename in it survives a power loss.
Op<bool> sync_folder(const fs::path& folder);

/// Writes `bytes` to `temp`, flushes it, renames it over `target` and flushes the folder, so the
/// target holds either its old or its new content at every moment. Errors name `temp` while the
/// temporary file is written and `target` afterwards:
///   "Could not write <temp or target>: <error text>"
/// The temporary file is never deleted (the next write of the same target overwrites it).
Result<void> replace_via_temp(const fs::path& target, const fs::path& temp,
                              std::span<const std::uint8_t> bytes);

/// The temporary name of `write_file_atomic`: the extension replaced by "tmp" (vault.json ->
/// vault.tmp; a name without extension gets ".tmp").
fs::path atomic_temp_path(const fs::path& target);

/// Creates the target's folder ("Could not create <folder>: <error>"), then `replace_via_temp`
/// with `atomic_temp_path`.
Result<void> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes);

/// `replace_via_temp` with the temporary name "<target>.tmp" (invoices.json.tmp); the caller
/// creates the folder.
Result<void> write_file_tmp_appended(const fs::path& target, std::span<const std::uint8_t> bytes);

/// Like `write_file_tmp_appended`, but every error names `target`: for files the user named
/// (PDFs, exported files), where the temporary name means nothing to them.
Result<void> write_file_replacing(const fs::path& target, std::span<const std::uint8_t> bytes);

/// "Could not <verb> <path>: <error text>", the path as the system shows it.
std::string could_not(std::string_view verb, const fs::path& path, int err);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ---------------------------------------------------------------------------------------------
// Test seam. Every operation above counts as one (write_all with sync counts two: the write and
// the flush; append with sync two, three when it creates the file). A plan arms one operation number; counting is process-wide and thread-safe.
namespace seam {

enum class Fault {
    none,
    fail_once,     // operation N fails with `err`, later ones succeed
    fail_onward,   // operation N and every later one fail with `err`
    kill,          // the process ends with SIGKILL just before operation N runs
};

struct Plan {
    std::uint64_t at = 0;   // 1-based number of the operation, counted from the last reset
    Fault fault = Fault::none;
    int err = 0;
};

/// Sets the count to zero and arms `plan` (Fault::none disarms).
void reset(Plan plan = {});
/// Operations run (or refused) since the last reset.
std::uint64_t count();

}  // namespace seam

}  // namespace tarnwick::files
