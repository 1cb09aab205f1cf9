#include "vault/log_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "shared/files.hpp"
#include "shared/text.hpp"

namespace tarnwick::vault {

namespace {

constexpr std::size_t first_chunk_bytes = 65536;

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

bool read_at(int fd, std::string& into, std::size_t offset, std::size_t length) {
    into.resize(length);
    std::size_t done = 0;
    while (done < length) {
        const ssize_t n = ::pread(fd, into.data() + done, length - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

enum class Search { found, none, need_more };

// Looks for the last non-blank line in `tail`, the end of the file. A line is whole only when a
// "\n" precedes it in `tail` or `tail` reaches the start of the file.
Search last_line_in(const std::string& tail, bool at_file_start, std::string& line) {
    std::size_t end = tail.size();
    while (true) {
        const std::size_t newline = end == 0 ? std::string::npos : tail.rfind('\n', end - 1);
        if (newline == std::string::npos && !at_file_start) return Search::need_more;
        const std::size_t begin = newline == std::string::npos ? 0 : newline + 1;
        std::string_view segment(tail.data() + begin, end - begin);
        if (end < tail.size() && !segment.empty() && segment.back() == '\r') segment.remove_suffix(1);
        std::string decoded = text::to_valid_utf8(segment);
        if (!text::trim_unicode_space(decoded).empty()) {
            line = std::move(decoded);
            return Search::found;
        }
        if (newline == std::string::npos) return Search::none;
        end = newline;
    }
}

}  // namespace

LogTail read_log_tail(const std::filesystem::path& path) {
    LogTail out;
    Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW)};
    if (file.fd < 0) return out;
    struct stat st{};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size == 0) return out;
    const auto size = static_cast<std::size_t>(st.st_size);
    std::string last;
    if (!read_at(file.fd, last, size - 1, 1)) return out;
    out.ends_with_line_end = last == "\n";

    // Reads backwards in growing chunks until the last line is whole, however long it is.
    std::string tail, chunk;
    std::size_t start = size, chunk_bytes = first_chunk_bytes;
    while (start > 0) {
        const std::size_t take = std::min(chunk_bytes, start);
        start -= take;
        if (!read_at(file.fd, chunk, start, take)) return out;
        tail.insert(0, chunk);
        std::string line;
        const Search search = last_line_in(tail, start == 0, line);
        if (search == Search::found) out.last_line = std::move(line);
        if (search != Search::need_more) break;
        chunk_bytes *= 2;
    }
    return out;
}

Result<void> append_to_log(const std::filesystem::path& path, std::string_view bytes) {
    Fd file{::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644)};
    if (file.fd < 0) return fail(files::error_text(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(file.fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(files::error_text(errno));
        done += static_cast<std::size_t>(n);
    }
    if (::fdatasync(file.fd) != 0) return fail(files::error_text(errno));
    const int fd = file.fd;
    file.fd = -1;
    if (::close(fd) != 0) return fail(files::error_text(errno));
    return {};
}

}  // namespace tarnwick::vault
