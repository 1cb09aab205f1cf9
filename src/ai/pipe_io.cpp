/*
 * Loops around `read` and `write`, because one call on a pipe may move only part of the bytes.
 */
#include "ai/pipe_io.hpp"

#include <unistd.h>

#include <cerrno>

namespace tarnwick::ai {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

int read_all(int fd, std::vector<std::uint8_t>& into) {
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // Bytes read before the failure stay in `into`, so the caller has to check the return
        // value before using them.
        if (n < 0) return errno;
        if (n == 0) return 0;
        into.insert(into.end(), buffer, buffer + n);
    }
}

}  // namespace tarnwick::ai
