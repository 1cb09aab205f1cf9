/*
 * Wraps Linux file calls so that a failure comes back as a Result error with a sentence, a path
 * and an errno. The disk operations pass gate() before they touch the disk, directly or through
 * the smaller operations they are built from; gate() counts them in one process-wide state and may
 * refuse them. Low-level helpers hand back a bare errno, which lets the caller close its
 * descriptor first and then have failed() add verb and path. write_file_atomic joins make_folders,
 * write_all, rename_over and sync_folder, and that order is what keeps the target whole.
 */
#include "shared/files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>   // renameat2
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <system_error>
#include <utility>

namespace tarnwick::files {

namespace {

// Shared by the whole process: gate() advances the count and reads the plan, seam::reset replaces
// both. The mutex guards the two together, so an operation is judged by a count and a plan that
// belong to the same reset.
struct SeamState {
    std::mutex mutex;
    std::uint64_t count = 0;
    seam::Plan plan;
};

// The function-local static is built on first use, and C++ makes that initialisation thread-safe,
// so operations may start on several threads without any set-up call.
SeamState& seam_state() {
    static SeamState state;
    return state;
}

// Every operation passes this gate first: it counts, and answers the errno the plan wants this
// operation to fail with (0 to run it).
int gate() {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    // Counted before the plan is looked at, so a refused operation takes a number too. The first
    // operation after a reset is number 1.
    const std::uint64_t n = ++s.count;
    const auto& plan = s.plan;
    // With at = 3 and err = ENOSPC, fail_once lets operations 1 and 2 run, refuses 3 and runs 4;
    // fail_onward refuses 3, 4 and those after them.
    switch (plan.fault) {
        case seam::Fault::none: return 0;
        case seam::Fault::fail_once: return n == plan.at ? plan.err : 0;
        case seam::Fault::fail_onward: return n >= plan.at ? plan.err : 0;
        case seam::Fault::kill:
            // SIGKILL cannot be caught, so no destructor or clean-up code runs and the disk keeps
            // just what the earlier operations left there.
            if (n == plan.at) ::kill(::getpid(), SIGKILL);
            return 0;
    }
    return 0;
}

// Returns 0 or the errno. write() may take fewer bytes than offered: if it takes 4 of 10, the next
// round offers the remaining 6 from position 4. A signal that arrives before anything was written
// gives EINTR, which is a reason to try again and not a failure.
int write_fd_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

// close() can be the first call to report a delayed write error, so writers check it. It is not
// repeated on failure, because Linux has released the descriptor number by then and another thread
// may already own it.
int close_fd(int fd) { return ::close(fd) == 0 ? 0 : errno; }

// A bare name such as "notes.json" has an empty parent, and opening "" fails with ENOENT; "."
// names the same folder in a form that can be opened.
fs::path folder_of(const fs::path& path) {
    fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

// The error of an operation on `path`: "Could not <verb> <path>: <error text>" with its errno.
Error failed(std::string_view verb, const fs::path& path, int err,
             std::source_location where = std::source_location::current()) {
    // A default argument is evaluated at the call site, so `where` is the line that called
    // failed(), and it is handed on to keep that place in the error. The errno is stored
    // separately below because is_missing() and re-wrapping callers work from the number, not from
    // the text.
    Error error = fail(could_not(verb, path, err), {}, where);
    error.os_error = err;
    return error;
}

// The cast comes before the multiplication so the arithmetic is done in 64 bits: 2 s and 5 ns
// become 2000000005.
std::int64_t nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

std::string error_text(int err) {
    char buffer[256];
    // GNU strerror_r: returns the text, which may or may not live in `buffer`.
    std::string text = ::strerror_r(err, buffer, sizeof buffer);
    // Must come before the check of the last character, since back() on an empty string is
    // undefined.
    if (text.empty()) text = "Unknown error " + std::to_string(err);
    if (text.back() != '.') text += '.';
    return text;
}

std::string error_text(const Error& error) { return error_text(error.os_error); }

// ENOTDIR belongs here because "a.txt/b" cannot exist while "a.txt" is a file.
bool is_missing(int err) { return err == ENOENT || err == ENOTDIR; }

bool is_missing(const Error& error) { return is_missing(error.os_error); }

std::string could_not(std::string_view verb, const fs::path& path, int err) {
    std::string out = "Could not ";
    out += verb;
    out += ' ';
    out += path.string();
    out += ": ";
    out += error_text(err);
    return out;
}

std::string could_not(std::string_view verb, const fs::path& path, const Error& error) {
    return could_not(verb, path, error.os_error);
}

Result<Entry> examine(const fs::path& path, Links links) {
    if (int err = gate()) return failed("read", path, err);
    struct stat st{};
    // lstat describes a link itself, so by default a link answers with both is_folder and is_file
    // false, even when it leads nowhere; stat would fail on such a link with ENOENT.
    const int looked = links == Links::followed ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st);
    if (looked != 0) return failed("read", path, errno);
    Entry entry;
    entry.is_folder = S_ISDIR(st.st_mode);
    entry.is_file = S_ISREG(st.st_mode);
    entry.size_bytes = static_cast<std::uint64_t>(st.st_size);
    entry.device = static_cast<std::uint64_t>(st.st_dev);
    entry.inode = static_cast<std::uint64_t>(st.st_ino);
    entry.modified_ns = nanoseconds(st.st_mtim);
    entry.changed_ns = nanoseconds(st.st_ctim);
    return entry;
}

Result<std::vector<Named>> list_folder(const fs::path& folder) {
    if (int err = gate()) return failed("read", folder, err);
    // The unique_ptr closes the listing on each way out of the function, including the error
    // returns inside the loop.
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return failed("read", folder, errno);
    std::vector<Named> names;
    for (;;) {
        // readdir answers null both at the end and on an error, and leaves errno alone at the end.
        // Clearing it before each call is what tells the two apart.
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0) return failed("read", folder, errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        Named named{std::string(name)};
        unsigned char type = entry->d_type;
        // Some file systems do not fill in d_type, so the kind is looked up relative to the open
        // folder. Kinds other than file and folder are lumped together as DT_LNK, since both flags
        // are false for them anyway; an entry whose lookup fails stays in the list with both flags
        // false.
        if (type == DT_UNKNOWN) {
            struct stat st{};
            if (::fstatat(::dirfd(listing.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        named.is_file = type == DT_REG;
        named.is_folder = type == DT_DIR;
        names.push_back(std::move(named));
    }
    // readdir gives no useful order; sorting makes the result repeatable. std::string compares by
    // byte, so "B" comes before "a".
    std::sort(names.begin(), names.end(), [](const Named& a, const Named& b) { return a.name < b.name; });
    return names;
}

namespace {

// Reads the whole file into `out` (a byte vector or a string), sized from fstat so a large file
// is read straight into one allocation.
template <class Buffer>
int read_into(const fs::path& path, Buffer& out) {
    if (int err = gate()) return err;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st{};
    std::size_t size = 0;
    // The size is only a first guess: it stays 0 for anything but a regular file. A folder opens
    // without complaint here and fails at the first read() with EISDIR.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::size_t>(st.st_size);
    out.resize(size + 1);   // one spare byte shows whether the file grew meanwhile
    std::size_t done = 0;
    for (;;) {
        // A 10-byte file gets an 11-byte buffer: the first read fills 10, the second has one byte
        // of room and returns 0, so nothing is reallocated. If the file grew and byte 11 fills
        // too, the buffer goes to 11 * 2 + 65536 = 65558. Without room left, read() would be asked
        // for 0 bytes and its 0 would look like the end.
        if (done == out.size()) out.resize(out.size() * 2 + 65536);
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            // Saved first because close() may overwrite errno.
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // Drops the spare byte and any unused growth, so the size is exactly what was read.
    out.resize(done);
    return 0;
}

}  // namespace

Result<Bytes> read_all(const fs::path& path) {
    Bytes bytes;
    if (int err = read_into(path, bytes)) return failed("read", path, err);
    return bytes;
}

Result<std::string> read_all_text(const fs::path& path) {
    std::string text;
    if (int err = read_into(path, text)) return failed("read", path, err);
    return text;
}

Result<void> write_all(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed("write", path, err);
    // O_TRUNC empties an existing file at once, so a failure after this line leaves it empty or
    // partly written. That is why write_file_atomic points this function at a temporary file. The
    // mode 0666 is narrowed by the process's umask.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed("write", path, errno);
    if (int err = write_fd_all(fd, bytes)) {
        ::close(fd);
        return failed("write", path, err);
    }
    if (sync) {
        // The flush is an operation of its own, so a plan can let the write succeed and refuse
        // only the flush. It needs the descriptor, hence its place before the close.
        int err = gate();
        if (err == 0 && ::fsync(fd) != 0) err = errno;
        if (err) {
            ::close(fd);
            return failed("write", path, err);
        }
    }
    if (int err = close_fd(fd)) return failed("write", path, err);
    return {};
}

namespace {

// Opens an entry that must be a regular file, without following a link or waiting on a pipe.
// Answers the descriptor, or -1 with `err` set (EISDIR for a folder, EINVAL for other kinds).
int open_regular(const fs::path& path, int flags, int& err, mode_t mode = 0) {
    // O_NOFOLLOW covers the last part of the path only; links in the folders above it are still
    // followed. O_NONBLOCK keeps the open of a pipe from waiting for its other end and changes
    // nothing for regular files.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    // The kind is checked on the open descriptor rather than on the path, so the entry checked is
    // the entry used even if the name is replaced in between.
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

Result<Tail> read_tail(const fs::path& path, std::uint64_t max_bytes) {
    if (int err = gate()) return failed("read", path, err);
    int err = 0;
    const int fd = open_regular(path, O_RDONLY, err);
    if (fd < 0) return failed("read", path, err);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return failed("read", path, err);
    }
    Tail tail;
    tail.size_bytes = static_cast<std::uint64_t>(st.st_size);
    // For a 100-byte file and max_bytes 30, take is 30 and start is 70. A file shorter than the
    // limit is read from 0, and an empty file or a limit of 0 skips the loop and gives no bytes,
    // with size_bytes still filled in.
    const std::uint64_t take = std::min(tail.size_bytes, max_bytes);
    const std::uint64_t start = tail.size_bytes - take;
    tail.bytes.resize(static_cast<std::size_t>(take));
    std::size_t done = 0;
    while (done < take) {
        const ssize_t n = ::pread(fd, tail.bytes.data() + done, static_cast<std::size_t>(take) - done,
                                  static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A file cut shorter meanwhile reads as an error, never as a tail with holes.
            err = n < 0 ? errno : EIO;
            ::close(fd);
            return failed("read", path, err);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return tail;
}

Result<void> append(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed("write", path, err);
    int err = 0;
    bool created = false;
    // Tried without O_CREAT first so that `created` is known for certain: only the O_EXCL open
    // below can set it, and it decides whether the folder must be flushed as well.
    int fd = open_regular(path, O_WRONLY | O_APPEND, err);
    if (fd < 0 && err == ENOENT) {
        fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, err, 0666);
        created = fd >= 0;
        // Made by someone else in between: append to theirs.
        if (fd < 0 && err == EEXIST) fd = open_regular(path, O_WRONLY | O_APPEND, err);
    }
    if (fd < 0) return failed("write", path, err);
    // The length is taken before writing because it is the point to cut back to: if 7 of 20 bytes
    // reach a 100-byte file before the disk is full, ftruncate returns it to 100.
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return failed("write", path, err);
    }
    if ((err = write_fd_all(fd, bytes)) != 0) {
        // Appends are serialised by the callers, so the old length is still where ours began.
        const int cut = ::ftruncate(fd, st.st_size);
        (void)cut;   // nothing better to do: the write's own error is the one to report
        ::close(fd);
        return failed("write", path, err);
    }
    if (sync) {
        err = gate();
        // fdatasync also flushes the new file length, without which the added bytes could not be
        // read back, but may leave out times.
        if (err == 0 && ::fdatasync(fd) != 0) err = errno;
        if (err) {
            ::close(fd);
            return failed("write", path, err);
        }
    }
    if ((err = close_fd(fd)) != 0) return failed("write", path, err);
    // Flushing a file does not store its name in the folder; a file that existed before already
    // has its name there.
    if (sync && created) {
        if (auto s = sync_folder(folder_of(path)); !s) return failed("write", path, s.error().os_error);
    }
    return {};
}

Result<void> write_new(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed("write", path, err);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Returning here, before the clean-up below, matters: when the open fails with EEXIST the file
    // belongs to an earlier copy and must not be unlinked.
    if (fd < 0) return failed("write", path, errno);
    int err = write_fd_all(fd, bytes);
    if (err == 0 && sync) {
        err = gate();
        if (err == 0 && ::fsync(fd) != 0) err = errno;
    }
    // Closed whether or not the write worked; an earlier error wins over the close's own, as it is
    // nearer the cause.
    const int close_err = close_fd(fd);
    if (err == 0) err = close_err;
    if (err) {
        // A half copy would stand in for the real one from then on; drop it.
        ::unlink(path.c_str());
        return failed("write", path, err);
    }
    return {};
}

// The source is left with -1, so exactly one object closes the descriptor.
PieceFile::PieceFile(PieceFile&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

PieceFile& PieceFile::operator=(PieceFile&& other) noexcept {
    // Without this check, assigning an object to itself would close its own descriptor and then
    // keep the dead number.
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

PieceFile::~PieceFile() {
    if (fd_ >= 0) ::close(fd_);
}

Result<PieceFile> PieceFile::create(const fs::path& path) {
    if (int err = gate()) return failed("write", path, err);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return failed("write", path, errno);
    PieceFile file;
    file.fd_ = fd;
    file.path_ = path;
    return file;
}

// pwrite takes its position as an argument, so pieces may come in any order and an earlier place
// may be written later. If 5 of 8 bytes at offset 100 are taken, the next round writes 3 at 105.
// After finish(), or on an object that was never created, the answer is EBADF.
Result<void> PieceFile::write_at(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    if (int err = gate()) return failed("write", path_, err);
    if (fd_ < 0) return failed("write", path_, EBADF);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            return failed("write", path_, errno);
        }
        done += static_cast<std::size_t>(n);
    }
    return {};
}

Result<void> PieceFile::finish() {
    if (int err = gate()) return failed("write", path_, err);
    if (fd_ < 0) return failed("write", path_, EBADF);
    // The descriptor is given up before the flush, so the object counts as closed whether finish()
    // succeeds or fails there, and the destructor cannot close it twice. A refusal by the gate
    // comes earlier and leaves the file open.
    const int fd = std::exchange(fd_, -1);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failed("write", path_, err);
    }
    if (int err = close_fd(fd)) return failed("write", path_, err);
    return {};
}

Result<void> sync_file(const fs::path& path) {
    if (int err = gate()) return failed("write", path, err);
    int err = 0;
    // Reading access is enough: fsync works on the file, not on one descriptor's writes, so bytes
    // written through a descriptor closed long ago are flushed too.
    const int fd = open_regular(path, O_RDONLY, err);
    if (fd < 0) return failed("write", path, err);
    if (::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        return failed("write", path, err);
    }
    ::close(fd);
    return {};
}

// rmdir refuses a folder that still has entries, so this cannot take content with it; remove_tree
// is the one that empties first.
Result<void> remove_folder(const fs::path& folder) {
    if (int err = gate()) return failed("delete", folder, err);
    if (::rmdir(folder.c_str()) != 0) return failed("delete", folder, errno);
    return {};
}

Result<void> rename_over(const fs::path& from, const fs::path& to) {
    if (int err = gate()) return failed("write", to, err);
    if (::rename(from.c_str(), to.c_str()) != 0) return failed("write", to, errno);
    return {};
}

// Both names must exist, else the call fails with ENOENT. There is no moment at which either name
// is missing, which two or three plain renames could not offer.
Result<void> exchange(const fs::path& a, const fs::path& b) {
    if (int err = gate()) return failed("write", b, err);
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0)
        return failed("write", b, errno);
    return {};
}

Result<void> remove_file(const fs::path& path) {
    if (int err = gate()) return failed("delete", path, err);
    if (::unlink(path.c_str()) != 0) return failed("delete", path, errno);
    return {};
}

// Works depth first, since rmdir needs an empty folder. Examining does not follow links, so a link
// to a folder is unlinked itself and its target stays. Errors from looking and listing are
// reworded from "read" to "delete". A folder holding one file takes five operations: examine,
// list, examine the file, unlink it, rmdir.
Result<void> remove_tree(const fs::path& path) {
    auto entry = examine(path);
    if (!entry) return failed("delete", path, entry.error().os_error);
    if (!entry->is_folder) return remove_file(path);
    auto listing = list_folder(path);
    if (!listing) return failed("delete", path, listing.error().os_error);
    for (const Named& named : *listing)
        if (auto removed = remove_tree(path / named.name); !removed) return removed;
    if (int err = gate()) return failed("delete", path, err);
    if (::rmdir(path.c_str()) != 0) return failed("delete", path, errno);
    return {};
}

Result<void> make_folders(const fs::path& folder) {
    if (int err = gate()) return failed("create", folder, err);
    // An empty path is the parent of a bare file name and means the current folder, so there is
    // nothing to create. The operation has been counted by then.
    if (folder.empty()) return {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed("create", folder, ec.value() ? ec.value() : EIO);
    return {};
}

Result<void> sync_folder(const fs::path& folder) {
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    if (int err = gate()) return failed("write", where, err);
    // O_DIRECTORY makes anything but a folder fail with ENOTDIR instead of being flushed as a
    // file.
    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed("write", where, errno);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failed("write", where, err);
    }
    ::close(fd);
    return {};
}

Result<void> sync_files(const std::vector<fs::path>& paths, const fs::path& root) {
    std::set<fs::path> folders;
    for (const fs::path& path : paths) {
        if (auto synced = sync_file(path); !synced) return synced;
        // Climbs from the file's folder to `root`, which is itself included because the insert
        // runs before the comparison. For root/a/b/x it adds root/a/b, root/a and root; a later
        // root/a/y stops at once, since root/a is known and so are the folders above it.
        for (fs::path folder = path.parent_path(); folders.insert(folder).second && folder != root;) {
            // Ends the climb at "/" or at an empty path, for a file whose parents never equal
            // `root` as written.
            if (!folder.has_relative_path() || folder.parent_path() == folder) break;
            folder = folder.parent_path();
        }
    }
    // Folders come after the files, so a name is made lasting only once the content behind it is
    // on disk.
    for (const fs::path& folder : folders)
        if (auto synced = sync_folder(folder); !synced) return synced;
    return {};
}

fs::path temp_path(const fs::path& target, TempName rule) {
    fs::path temp = target;
    if (rule == TempName::extension) temp.replace_extension("tmp");
    else temp += ".tmp";
    return temp;
}

// Takes five counted operations when TempName::extension has a parent folder to create (folder,
// write, flush, rename, folder flush), else four. A failure up to the rename leaves the target as
// it was.
Result<void> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes, TempName rule) {
    if (rule == TempName::extension && !target.parent_path().empty()) {
        if (auto made = make_folders(target.parent_path()); !made) return made.error();
    }
    const fs::path temp = temp_path(target, rule);
    const bool name_target = rule == TempName::appended_user_file;
    // The temporary file sits next to the target: rename() only replaces in one step on the same
    // file system. It is flushed before the rename, so the name never points at unwritten data.
    if (auto written = write_all(temp, bytes, true); !written)
        return name_target ? failed("write", target, written.error().os_error) : written.error();
    // Returned as it is for each naming rule, because rename_over already names the new path,
    // which is the target.
    if (auto renamed = rename_over(temp, target); !renamed) return renamed.error();
    // Without flushing the folder, a power loss can undo the rename after we answered "saved".
    if (auto synced = sync_folder(folder_of(target)); !synced) return failed("write", target, synced.error().os_error);
    return {};
}

namespace seam {

// Count and plan change under one lock, so `at` is measured from this call. An operation already
// past the gate is not affected.
void reset(Plan plan) {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    s.count = 0;
    s.plan = plan;
}

// The count after a run with no fault armed is the highest `at` worth trying when the same run is
// repeated with a failure at each step.
std::uint64_t count() {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    return s.count;
}

}  // namespace seam

}  // namespace tarnwick::files
