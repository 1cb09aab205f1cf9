#include "ai/client.hpp"

#include <unistd.h>

#include <csignal>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "ai/child_process.hpp"
#include "ai/pipe_io.hpp"
#include "ai/request.hpp"
#include "shared/text.hpp"

namespace tarnwick::ai {

namespace {

inline constexpr char worker_switch[] = "--ai-mask";
inline constexpr int exit_done = 0;
inline constexpr int exit_failed = 2;

// One background removal at a time: each run may need gigabytes.
std::mutex ai_run_lock;

// What the three pipe threads share with the run. Threads that outlive a killed run keep it
// alive themselves, so nothing they touch is ever freed under them.
struct Streams {
    Bytes request;
    Bytes out;
    Bytes err;
};

// A reader that failed gives nothing.
void read_or_nothing(int fd, Bytes& into) {
    if (read_all(fd, into) != 0) into.clear();
}

// The three threads of a run: the request goes in while both outputs come out, so neither
// side of a pipe can block the other. Each thread closes its own pipe end when done.
class PipeThreads {
public:
    explicit PipeThreads(std::shared_ptr<Streams> s) : streams_(std::move(s)) {}
    PipeThreads(const PipeThreads&) = delete;
    ~PipeThreads() { let_go(); }

    /// Starts the three threads on the child's pipe ends; false when the system refused a thread
    /// (the ends not handed to a thread are closed).
    bool start(ChildProcess& child) {
        int fds[3] = {child.take_stdin(), child.take_stdout(), child.take_stderr()};
        std::size_t started = 0;
        try {
            threads_[0] = std::thread([s = streams_, fd = fds[0]] {
                // A failed write means the worker stopped reading; how it ended says the rest.
                (void)write_all(fd, s->request);
                close(fd);
            });
            ++started;
            threads_[1] = std::thread([s = streams_, fd = fds[1]] { read_or_nothing(fd, s->out); close(fd); });
            ++started;
            threads_[2] = std::thread([s = streams_, fd = fds[2]] { read_or_nothing(fd, s->err); close(fd); });
            ++started;
        } catch (const std::system_error&) {
            for (std::size_t i = started; i < 3; ++i) close(fds[i]);
            return false;
        }
        return true;
    }
    void join() {
        for (std::thread& t : threads_)
            if (t.joinable()) t.join();
    }
    /// After a kill the pipes close and the threads end on their own.
    void let_go() {
        for (std::thread& t : threads_)
            if (t.joinable()) t.detach();
    }

private:
    std::shared_ptr<Streams> streams_;
    std::thread threads_[3];
};

Result<std::string> request_header(const MaskJob& job) {
    const std::string folder = job.extras_folder.string();
    if (!text::is_valid_utf8(folder)) return fail(std::string(msg::folder_not_text));
    return json::dump_compact(json::Json{{"extras", folder}, {"spec", job.spec}});
}

// How the worker's ending becomes the answer.
Result<Bytes> answer_of(std::optional<int> code, Streams& s) {
    if (code == exit_done && s.out.size() >= 8) return std::move(s.out);
    if (code == exit_failed) {
        const std::string_view text(reinterpret_cast<const char*>(s.err.data()), s.err.size());
        const std::string_view message = text::is_valid_utf8(text) ? text::trim_unicode_space(text) : std::string_view();
        if (!message.empty()) return fail(std::string(message));
    }
    return fail(std::string(msg::stopped_early));
}

}  // namespace

Result<Bytes> run_mask(const MaskJob& job, std::span<const std::uint8_t> pixels) {
    const auto expected = picture_bytes(job.size);
    if (!expected) return fail(std::string(msg::unusable_size));
    if (pixels.size() != *expected) return fail(wrong_picture_size(job.size));

    std::lock_guard run_lock(ai_run_lock);
    if (auto refusal = memory_refusal(job.memory_mb, job.memory())) return fail(std::move(*refusal));

    // Writing to a worker that has ended must fail with EPIPE, not end the application.
    static std::once_flag sigpipe_ignored;
    std::call_once(sigpipe_ignored, [] { std::signal(SIGPIPE, SIG_IGN); });

    auto header = request_header(job);
    if (!header) return header.error();
    auto child = ChildProcess::start(job.executable, {worker_switch});
    if (!child) return fail(std::string(msg::could_not_start) + child.error().message);

    auto streams = std::make_shared<Streams>();
    streams->request = frame_request(*header, pixels);
    PipeThreads threads(streams);
    if (!threads.start(*child)) return fail(std::string(msg::could_not_start_plain));

    const auto started = std::chrono::steady_clock::now();
    for (;;) {
        auto ended = child->try_wait();
        if (!ended) {
            child->kill_and_wait();
            threads.let_go();
            return ended.error();
        }
        if (*ended) break;
        if (std::chrono::steady_clock::now() - started > job.time_limit) {
            child->kill_and_wait();
            threads.let_go();
            return fail(std::string(msg::took_too_long));
        }
        std::this_thread::sleep_for(poll_interval);
    }
    threads.join();
    return answer_of(child->exit_code(), *streams);
}

}  // namespace tarnwick::ai
