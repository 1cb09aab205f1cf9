// The worker as a process: standard input in, the answer on standard output, one sentence on
// standard error. The runtime writes to both standard streams by itself, so while it is loaded
// they point at /dev/null and our own copies of the two descriptors carry the answer and the
// message.
#include <unistd.h>

#include <csignal>
#include <thread>

#include "ai/pipe_io.hpp"
#include "ai/worker.hpp"
#include "shared/files.hpp"
#include "shared/os.hpp"

namespace tarnwick::ai {

namespace {

constexpr int done = 0;
constexpr int failed = 2;
constexpr int output_not_writable = 3;

}  // namespace

int ai_mask_worker() {
    // A parent that stops reading must not kill us with a signal: the write fails and says so.
    std::signal(SIGPIPE, SIG_IGN);
    const int answer_fd = divert_stream(STDOUT_FILENO);
    const int message_fd = divert_stream(STDERR_FILENO);

    std::vector<std::uint8_t> request;
    const int read_error = read_all(STDIN_FILENO, request);
    auto answer = read_error == 0 ? answer_request(request, worker_threads(std::thread::hardware_concurrency()))
                                  : Result<std::vector<std::uint8_t>>(fail(files::error_text(read_error)));
    if (!answer) {
        const std::string& message = answer.error().message;
        write_all(message_fd, {reinterpret_cast<const std::uint8_t*>(message.data()), message.size()});
        return failed;
    }
    return write_all(answer_fd, *answer) ? done : output_not_writable;
}

}  // namespace tarnwick::ai
