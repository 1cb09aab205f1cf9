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
#include <system_error>

namespace tarnwick::files {

namespace {

struct SeamState {
    std::mutex mutex;
    std::uint64_t count = 0;
    seam::Plan plan;
};

SeamState& seam_state() {
    static SeamState state;
    return state;
}

// Every operation passes this gate first: it counts, and answers the errno the plan wants this
// operation to fail with (0 to run it).
int gate() {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    const std::uint64_t n = ++s.count;
    const auto& plan = s.plan;
    switch (plan.fault) {
        case seam::Fault::none: return 0;
        case seam::Fault::fail_once: return n == plan.at ? plan.err : 0;
        case seam::Fault::fail_onward: return n >= plan.at ? plan.err : 0;
        case seam::Fault::kill:
            if (n == plan.at) ::kill(::getpid(), SIGKILL);
            return 0;
    }
    return 0;
}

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

int close_fd(int fd) { return ::close(fd) == 0 ? 0 : errno; }

fs::path folder_of(const fs::path& path) {
    fs::path parent = path.parent_path();
    return parent.empty() ? fs::path(".") : parent;
}

template <class T>
Op<T> failed(int err) {
    Op<T> op;
    op.err = err;
    return op;
}

}  // namespace

std::string error_text(int err) {
    char buffer[256];
    // GNU strerror_r: returns the text, which may or may not live in `buffer`.
    std::string text = ::strerror_r(err, buffer, sizeof buffer);
    if (text.empty()) text = "Unknown error " + std::to_string(err);
    if (text.back() != '.') text += '.';
    return text;
}

bool is_missing(int err) { return err == ENOENT || err == ENOTDIR; }

std::string could_not(std::string_view verb, const fs::path& path, int err) {
    std::string out = "Could not ";
    out += verb;
    out += ' ';
    out += path.string();
    out += ": ";
    out += error_text(err);
    return out;
}

Op<Entry> examine(const fs::path& path) {
    if (int err = gate()) return failed<Entry>(err);
    struct stat st{};
    if (::lstat(path.c_str(), &st) != 0) return failed<Entry>(errno);
    Op<Entry> op;
    op.value.is_folder = S_ISDIR(st.st_mode);
    op.value.is_file = S_ISREG(st.st_mode);
    op.value.size_bytes = static_cast<std::uint64_t>(st.st_size);
    return op;
}

Op<std::vector<Named>> list_folder(const fs::path& folder) {
    if (int err = gate()) return failed<std::vector<Named>>(err);
    std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.c_str()), ::closedir);
    if (!listing) return failed<std::vector<Named>>(errno);
    Op<std::vector<Named>> op;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing.get());
        if (!entry) {
            if (errno != 0) return failed<std::vector<Named>>(errno);
            break;
        }
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        Named named{std::string(name)};
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st{};
            if (::fstatat(::dirfd(listing.get()), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0)
                type = S_ISREG(st.st_mode) ? DT_REG : S_ISDIR(st.st_mode) ? DT_DIR : DT_LNK;
        }
        named.is_file = type == DT_REG;
        named.is_folder = type == DT_DIR;
        op.value.push_back(std::move(named));
    }
    std::sort(op.value.begin(), op.value.end(), [](const Named& a, const Named& b) { return a.name < b.name; });
    return op;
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
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) size = static_cast<std::size_t>(st.st_size);
    out.resize(size + 1);   // one spare byte shows whether the file grew meanwhile
    std::size_t done = 0;
    for (;;) {
        if (done == out.size()) out.resize(out.size() * 2 + 65536);
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            return err;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    out.resize(done);
    return 0;
}

}  // namespace

Op<Bytes> read_all(const fs::path& path) {
    Op<Bytes> op;
    op.err = read_into(path, op.value);
    if (op.err) op.value.clear();
    return op;
}

Op<std::string> read_all_text(const fs::path& path) {
    Op<std::string> op;
    op.err = read_into(path, op.value);
    if (op.err) op.value.clear();
    return op;
}

Op<bool> write_all(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed<bool>(err);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return failed<bool>(errno);
    if (int err = write_fd_all(fd, bytes)) {
        ::close(fd);
        return failed<bool>(err);
    }
    if (sync) {
        int err = gate();
        if (err == 0 && ::fsync(fd) != 0) err = errno;
        if (err) {
            ::close(fd);
            return failed<bool>(err);
        }
    }
    if (int err = close_fd(fd)) return failed<bool>(err);
    return {true, 0};
}

namespace {

// Opens an entry that must be a regular file, without following a link or waiting on a pipe.
// Answers the descriptor, or -1 with `err` set (EISDIR for a folder, EINVAL for other kinds).
int open_regular(const fs::path& path, int flags, int& err, mode_t mode = 0) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd < 0) {
        err = errno;
        return -1;
    }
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

Op<Tail> read_tail(const fs::path& path, std::uint64_t max_bytes) {
    if (int err = gate()) return failed<Tail>(err);
    int err = 0;
    const int fd = open_regular(path, O_RDONLY, err);
    if (fd < 0) return failed<Tail>(err);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return failed<Tail>(err);
    }
    Op<Tail> op;
    op.value.size_bytes = static_cast<std::uint64_t>(st.st_size);
    const std::uint64_t take = std::min(op.value.size_bytes, max_bytes);
    const std::uint64_t start = op.value.size_bytes - take;
    op.value.bytes.resize(static_cast<std::size_t>(take));
    std::size_t done = 0;
    while (done < take) {
        const ssize_t n = ::pread(fd, op.value.bytes.data() + done, static_cast<std::size_t>(take) - done,
                                  static_cast<off_t>(start + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A file cut shorter meanwhile reads as an error, never as a tail with holes.
            err = n < 0 ? errno : EIO;
            ::close(fd);
            return failed<Tail>(err);
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return op;
}

Op<bool> append(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed<bool>(err);
    int err = 0;
    bool created = false;
    int fd = open_regular(path, O_WRONLY | O_APPEND, err);
    if (fd < 0 && err == ENOENT) {
        fd = open_regular(path, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, err, 0666);
        created = fd >= 0;
        // Made by someone else in between: append to theirs.
        if (fd < 0 && err == EEXIST) fd = open_regular(path, O_WRONLY | O_APPEND, err);
    }
    if (fd < 0) return failed<bool>(err);
    struct stat st{};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ::close(fd);
        return failed<bool>(err);
    }
    if ((err = write_fd_all(fd, bytes)) != 0) {
        // Appends are serialised by the callers, so the old length is still where ours began.
        const int cut = ::ftruncate(fd, st.st_size);
        (void)cut;   // nothing better to do: the write's own error is the one to report
        ::close(fd);
        return failed<bool>(err);
    }
    if (sync) {
        err = gate();
        if (err == 0 && ::fdatasync(fd) != 0) err = errno;
        if (err) {
            ::close(fd);
            return failed<bool>(err);
        }
    }
    if ((err = close_fd(fd)) != 0) return failed<bool>(err);
    if (sync && created) {
        if (auto s = sync_folder(folder_of(path)); !s.ok()) return s;
    }
    return {true, 0};
}

Op<bool> write_new(const fs::path& path, std::span<const std::uint8_t> bytes, bool sync) {
    if (int err = gate()) return failed<bool>(err);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) return failed<bool>(errno);
    int err = write_fd_all(fd, bytes);
    if (err == 0 && sync) {
        err = gate();
        if (err == 0 && ::fsync(fd) != 0) err = errno;
    }
    const int close_err = close_fd(fd);
    if (err == 0) err = close_err;
    if (err) {
        // A half copy would stand in for the real one from then on; drop it.
        ::unlink(path.c_str());
        return failed<bool>(err);
    }
    return {true, 0};
}

Op<bool> rename_over(const fs::path& from, const fs::path& to) {
    if (int err = gate()) return failed<bool>(err);
    if (::rename(from.c_str(), to.c_str()) != 0) return failed<bool>(errno);
    return {true, 0};
}

Op<bool> exchange(const fs::path& a, const fs::path& b) {
    if (int err = gate()) return failed<bool>(err);
    if (::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) != 0) return failed<bool>(errno);
    return {true, 0};
}

Op<bool> remove_file(const fs::path& path) {
    if (int err = gate()) return failed<bool>(err);
    if (::unlink(path.c_str()) != 0) return failed<bool>(errno);
    return {true, 0};
}

Op<bool> remove_tree(const fs::path& path) {
    const auto entry = examine(path);
    if (!entry.ok()) return failed<bool>(entry.err);
    if (!entry.value.is_folder) return remove_file(path);
    const auto listing = list_folder(path);
    if (!listing.ok()) return failed<bool>(listing.err);
    for (const Named& named : listing.value)
        if (auto removed = remove_tree(path / named.name); !removed.ok()) return removed;
    if (int err = gate()) return failed<bool>(err);
    if (::rmdir(path.c_str()) != 0) return failed<bool>(errno);
    return {true, 0};
}

Op<bool> make_folders(const fs::path& folder) {
    if (int err = gate()) return failed<bool>(err);
    if (folder.empty()) return {true, 0};
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return failed<bool>(ec.value() ? ec.value() : EIO);
    return {true, 0};
}

Op<bool> sync_folder(const fs::path& folder) {
    if (int err = gate()) return failed<bool>(err);
    const fs::path where = folder.empty() ? fs::path(".") : folder;
    const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return failed<bool>(errno);
    if (::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return failed<bool>(err);
    }
    ::close(fd);
    return {true, 0};
}

namespace {

// Which step of a replacement failed: writing the temporary file, or moving it into place.
struct ReplaceFailure {
    int err = 0;
    bool in_temp = false;
};

ReplaceFailure replace_steps(const fs::path& target, const fs::path& temp,
                             std::span<const std::uint8_t> bytes) {
    // The temporary file sits next to the target: rename() only replaces in one step on the same
    // file system. It is flushed before the rename, so the name never points at unwritten data.
    if (auto w = write_all(temp, bytes, true); !w.ok()) return {w.err, true};
    if (auto r = rename_over(temp, target); !r.ok()) return {r.err, false};
    // Without flushing the folder, a power loss can undo the rename after we answered "saved".
    if (auto s = sync_folder(folder_of(target)); !s.ok()) return {s.err, false};
    return {};
}

}  // namespace

Result<void> replace_via_temp(const fs::path& target, const fs::path& temp,
                              std::span<const std::uint8_t> bytes) {
    const ReplaceFailure f = replace_steps(target, temp, bytes);
    if (f.err == 0) return {};
    return fail(could_not("write", f.in_temp ? temp : target, f.err));
}

fs::path atomic_temp_path(const fs::path& target) {
    fs::path temp = target;
    temp.replace_extension("tmp");
    return temp;
}

Result<void> write_file_atomic(const fs::path& target, std::span<const std::uint8_t> bytes) {
    const fs::path parent = target.parent_path();
    if (!parent.empty()) {
        if (auto m = make_folders(parent); !m.ok()) return fail(could_not("create", parent, m.err));
    }
    return replace_via_temp(target, atomic_temp_path(target), bytes);
}

Result<void> write_file_tmp_appended(const fs::path& target, std::span<const std::uint8_t> bytes) {
    fs::path temp = target;
    temp += ".tmp";
    return replace_via_temp(target, temp, bytes);
}

Result<void> write_file_replacing(const fs::path& target, std::span<const std::uint8_t> bytes) {
    fs::path temp = target;
    temp += ".tmp";
    const ReplaceFailure f = replace_steps(target, temp, bytes);
    if (f.err == 0) return {};
    return fail(could_not("write", target, f.err));
}

namespace seam {

void reset(Plan plan) {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    s.count = 0;
    s.plan = plan;
}

std::uint64_t count() {
    auto& s = seam_state();
    std::lock_guard lock(s.mutex);
    return s.count;
}

}  // namespace seam

}  // namespace tarnwick::files
