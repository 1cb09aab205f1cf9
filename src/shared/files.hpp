// The one file-operations layer: every read, write, rename, unlink, mkdir and fsync of the data
// folder goes through here, so tests can count operations and make any one of them fail or end
// the process. Every operation answers a Result whose error names the path and keeps the errno.
// Files are replaced in one way only (write_file_atomic), whatever their temporary name.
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
/// The system's text of a failed file operation's error number.
std::string error_text(const Error& error);

/// True for the errors that mean "there is no such entry" (ENOENT, and ENOTDIR: a part of the
/// path is not a folder, so nothing can exist below it). Every other failure to examine a path
/// is a real failure and must not be read as "missing".
bool is_missing(int err);
bool is_missing(const Error& error);
/// True when the operation failed because there is no such entry: a success is not missing.
template <class T>
bool is_missing(const Result<T>& result) {
    return !result.ok() && is_missing(result.error());
}

/// "Could not <verb> <path>: <error text>", the path as the system shows it.
std::string could_not(std::string_view verb, const fs::path& path, int err);
std::string could_not(std::string_view verb, const fs::path& path, const Error& error);

// Every operation below answers a Result. A failure's message is the sentence
// "Could not <verb> <path>: <error text>" (verb "read" for examining, reading and listing,
// "write" for writing, appending, renaming (naming the new name) and flushing, "create" for
// folders, "delete" for removing) and its os_error the errno, so callers can pass the error on
// as it is or put the path they want the user to see into a sentence of their own.

/// What an examination of a path found.
struct Entry {
    bool is_folder = false;
    bool is_file = false;
    std::uint64_t size_bytes = 0;
    // Together these tell one version of a file from another without reading it: a save
    // replaces the file (new inode); an edit in place changes the size or one of the times.
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;

    bool same_version(const Entry& other) const {
        return device == other.device && inode == other.inode && size_bytes == other.size_bytes &&
               modified_ns == other.modified_ns && changed_ns == other.changed_ns;
    }
};

/// Whether a link at the path is examined itself or the entry it leads to.
enum class Links { not_followed, followed };

/// lstat (or stat with Links::followed): by default the entry itself, a link is not followed (a
/// link named like a data file counts as present).
Result<Entry> examine(const fs::path& path, Links links = Links::not_followed);

/// The whole file. A folder fails with EISDIR.
Result<Bytes> read_all(const fs::path& path);
/// The same into a string (no copy for callers that need text).
Result<std::string> read_all_text(const fs::path& path);

/// One entry of a folder listing: its name and whether it is a plain file (links are not
/// followed, so a link is neither a file nor a folder).
struct Named {
    std::string name;
    bool is_file = false;
    bool is_folder = false;
};

/// The entries of a folder, "." and ".." left out, sorted by name (byte order).
Result<std::vector<Named>> list_folder(const fs::path& folder);

/// Creates or truncates `path` and writes all bytes. With `sync` the data is flushed to disk
/// before the file is closed (one more counted operation).
Result<void> write_all(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync);

/// Creates `path` only when nothing of that name exists (O_EXCL) and writes all bytes; a partly
/// written copy is removed again. Used for copies that must never replace an earlier one. With
/// `sync` the data is flushed to disk before the file is closed (one more counted operation).
Result<void> write_new(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync = false);

/// A file written in pieces at chosen places, for an archive whose headers are written after the
/// data they describe. Created new: nothing of that name may exist and a link in its place is not
/// followed, so a link planted there cannot send the bytes elsewhere. Closed without a flush when
/// it goes away unfinished; the caller removes what it no longer wants.
class PieceFile {
public:
    PieceFile() = default;
    PieceFile(PieceFile&& other) noexcept;
    PieceFile& operator=(PieceFile&& other) noexcept;
    ~PieceFile();

    /// One operation (O_CREAT | O_EXCL | O_NOFOLLOW).
    static Result<PieceFile> create(const fs::path& path);
    /// All of `bytes` at `offset`; one operation.
    Result<void> write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    /// Flushes the data to disk and closes the file; one operation.
    Result<void> finish();
    bool is_open() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    fs::path path_;   // named by every error
};

/// fsync of a regular file written earlier (a link is not followed), for writers that flush many
/// files together at the end rather than each as it is written.
Result<void> sync_file(const fs::path& path);

/// The end of a file: its whole size and its last bytes.
struct Tail {
    std::uint64_t size_bytes = 0;
    std::string bytes;   // the last min(size_bytes, max_bytes) bytes
};

/// The last `max_bytes` bytes of the regular file at `path`, for reading a long file from its
/// end. A link in its place is not followed (ELOOP); a folder fails with EISDIR and any other
/// kind of entry with EINVAL (opened without waiting, so a pipe put there cannot hang us).
Result<Tail> read_tail(const fs::path& path, std::uint64_t max_bytes);

/// Appends all bytes to the regular file at `path` in one write, creating it when missing; a link
/// in its place is not followed (ELOOP), any other kind of entry fails with EINVAL. A write that
/// fails part-way is cut back to the old length, so the file never keeps part of `bytes`. With
/// `sync` the data is flushed to disk before the file is closed (one more counted operation), and
/// a file this call created also has its folder flushed (one more), so it survives a power loss.
Result<void> append(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync);

/// rename(2): replaces `to` in one step on the same file system.
Result<void> rename_over(const fs::path& from, const fs::path& to);

/// Swaps two existing entries (files or folders) in one step: renameat2 with RENAME_EXCHANGE.
/// File systems without it fail with EINVAL.
Result<void> exchange(const fs::path& a, const fs::path& b);

/// unlink(2).
Result<void> remove_file(const fs::path& path);

/// `path` and, for a folder, everything in it; links are removed, never followed. Stops at the
/// first failure; a path that does not exist is a failure the caller may take as done.
Result<void> remove_tree(const fs::path& path);

/// rmdir(2): removes an empty folder.
Result<void> remove_folder(const fs::path& folder);

/// The folder with every missing parent; an existing folder is no error.
Result<void> make_folders(const fs::path& folder);

/// fsync of a folder, so a rename in it survives a power loss.
Result<void> sync_folder(const fs::path& folder);

/// For writers that flush many new files together at the end: `sync_file` of each of `paths`
/// (all below `root`), then `sync_folder` of each folder from a file's own up to `root`, once
/// each, so new folders survive a power loss too. Stops at the first failure.
Result<void> sync_files(const std::vector<fs::path>& paths, const fs::path& root);

/// How a replacement names its temporary file, and which path its errors name.
enum class TempName {
    /// The extension replaced by "tmp" (vault.json -> vault.tmp; no extension gets ".tmp"). The
    /// target's folder is created first ("Could not create <folder>: <error>").
    extension,
    /// ".tmp" appended to the whole name (invoices.json -> invoices.json.tmp); the caller has
    /// created the folder.
    appended,
    /// ".tmp" appended, and every error names the target: for files the user named (PDFs,
    /// exported files), where the temporary name means nothing to them.
    appended_user_file,
};

/// The temporary file beside `target` that a replacement by `rule` writes first.
fs::path temp_path(const fs::path& target, TempName rule);

/// The one way a file is replaced: writes `bytes` to the temporary file beside `target` (named
/// by `rule`), flushes it, renames it over `target` and flushes the folder, so the target holds
/// either its old or its new content at every moment. Errors name the temporary file while it is
/// written and `target` afterwards ("Could not write <path>: <error text>"), except for
/// TempName::appended_user_file. A temporary file left by a failure is overwritten by the next
/// write of the same target.
Result<void> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes,
                               TempName rule = TempName::extension);

inline std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// ---------------------------------------------------------------------------------------------
// Test seam. Every operation above counts as one (write_all with sync counts two: the write and
// the flush; append with sync two, three when it creates the file; write_file_atomic counts the
// operations it is made of). A plan arms one operation number; counting is process-wide and
// thread-safe.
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
