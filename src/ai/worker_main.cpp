// The worker as a process: standard input in, the answer on standard output, one sentence on
// standard error. The runtime writes to both standard streams by itself, so while it is loaded
// they point at /dev/null and our own copies of the two descriptors carry the answer and the
// message.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <thread>

#include "ai/worker.hpp"
#include "shared/files.hpp"

namespace tarnwick::ai {

namespace {

constexpr int done = 0;
constexpr int failed = 2;
constexpr int output_not_writable = 3;

// A private copy of `fd`, after which `fd` itself points at /dev/null. Returns `fd` when no copy
// can be made (the stream then stays as it is).
int set_aside(int fd) {
    const int copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (copy < 0) return fd;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0 || dup2(null, fd) < 0) {
        if (null >= 0) close(null);
        close(copy);
        return fd;
    }
    close(null);
    return copy;
}

bool write_all(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

Result<std::vector<std::uint8_t>> read_all(int fd) {
    std::vector<std::uint8_t> out;
    std::uint8_t buffer[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(files::error_text(errno));
        if (n == 0) return out;
        out.insert(out.end(), buffer, buffer + n);
    }
}

}  // namespace

int ai_mask_worker() {
    // A parent that stops reading must not kill us with a signal: the write fails and says so.
    std::signal(SIGPIPE, SIG_IGN);
    const int answer_fd = set_aside(STDOUT_FILENO);
    const int message_fd = set_aside(STDERR_FILENO);

    auto request = read_all(STDIN_FILENO);
    auto answer = request ? answer_request(*request, worker_threads(std::thread::hardware_concurrency()))
                          : Result<std::vector<std::uint8_t>>(request.error());
    if (!answer) {
        const std::string& message = answer.error().message;
        write_all(message_fd, reinterpret_cast<const std::uint8_t*>(message.data()), message.size());
        return failed;
    }
    return write_all(answer_fd, answer->data(), answer->size()) ? done : output_not_writable;
}

}  // namespace tarnwick::ai
