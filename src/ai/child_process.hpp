// A child process with its standard input, output and error on pipes, for the background
// removal's worker. The pipes are close-on-exec, so no other child of the application inherits
// them and the worker sees the end of its input once we close our end.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::ai {

class ChildProcess {
public:
    /// Starts `program` with `args` (after the program itself), in a process group of its own,
    /// with SIGPIPE at its default. The error is the system's error text.
    static Result<ChildProcess> start(const std::filesystem::path& program, const std::vector<std::string>& args);

    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&&) = delete;
    /// A child not yet waited for is killed and waited for, so none is left behind as a zombie.
    ~ChildProcess();

    /// Our ends of the pipes; each is handed over once (the taker closes it), -1 afterwards.
    int take_stdin();
    int take_stdout();
    int take_stderr();

    /// Whether the child has ended, without waiting; the error is the system's error text.
    Result<bool> try_wait();
    /// The exit code once ended; nothing when a signal ended it.
    std::optional<int> exit_code() const { return exit_code_; }
    /// Kills the child and everything in its process group, then waits for it.
    void kill_and_wait();

private:
    ChildProcess() = default;
    pid_t pid_ = -1;
    bool reaped_ = false;
    std::optional<int> exit_code_;
    int stdin_ = -1;
    int stdout_ = -1;
    int stderr_ = -1;
};

}  // namespace tarnwick::ai
