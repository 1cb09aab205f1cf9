/*
 * Starts a program with posix_spawn on three pipes and follows it until waitpid has collected its
 * ending. The parent's pipe ends move from local pairs into the object and from there to whoever
 * takes them; any still held at destruction are closed. Polling and killing share one flag that
 * says the child is already collected. Once it is set, the pid is neither waited for nor signalled
 * again, because the system may have given that number to another process.
 */
#include "ai/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "shared/files.hpp"

extern char** environ;

namespace tarnwick::ai {

namespace {

// Leaves -1 behind, so a second call does nothing; closing the same number twice could close a
// descriptor opened in between.
void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

struct PipePair {
    int read = -1;
    int write = -1;
    ~PipePair() {
        close_fd(read);
        close_fd(write);
    }
};

int open_pipe(PipePair& p) {
    int fds[2];
    // The flag is set in the call that creates the pipe. Setting it afterwards would leave a
    // moment in which a spawn on another thread could inherit both ends.
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    p.read = fds[0];
    p.write = fds[1];
    return 0;
}

// posix_spawn's attributes and file actions, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    SpawnSetup() {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
};

int configure(SpawnSetup& s, const PipePair& in, const PipePair& out, const PipePair& err) {
    sigset_t none;
    sigset_t defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    // The application ignores SIGPIPE, and an ignored signal stays ignored across exec.
    if (int e = posix_spawnattr_setflags(&s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF))
        return e;
    // Group 0 means a new group numbered like the child's own pid, which is what lets
    // kill_and_wait address the group as -pid_.
    if (int e = posix_spawnattr_setpgroup(&s.attr, 0)) return e;
    // Without the empty mask the child would start with whatever signals the calling thread has
    // blocked.
    if (int e = posix_spawnattr_setsigmask(&s.attr, &none)) return e;
    if (int e = posix_spawnattr_setsigdefault(&s.attr, &defaults)) return e;
    // dup2 clears close-on-exec on the copy only: the child keeps exactly these three.
    if (int e = posix_spawn_file_actions_adddup2(&s.actions, in.read, STDIN_FILENO)) return e;
    if (int e = posix_spawn_file_actions_adddup2(&s.actions, out.write, STDOUT_FILENO)) return e;
    return posix_spawn_file_actions_adddup2(&s.actions, err.write, STDERR_FILENO);
}

}  // namespace

Result<ChildProcess> ChildProcess::start(const std::filesystem::path& program, const std::vector<std::string>& args) {
    PipePair in, out, err;
    for (PipePair* p : {&in, &out, &err})
        if (int e = open_pipe(*p)) return fail(files::error_text(e));
    SpawnSetup setup;
    if (int e = configure(setup, in, out, err)) return fail(files::error_text(e));

    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into argv_text, so it must be complete before this loop and stay
    // unchanged until the spawn returns.
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    ChildProcess child;
    if (int e = posix_spawn(&child.pid_, program.c_str(), &setup.actions, &setup.attr, argv.data(), environ)) {
        // The pid is unspecified after a failed spawn; this flag keeps the destructor from
        // signalling it.
        child.reaped_ = true;   // nothing was started
        return fail(files::error_text(e));
    }
    // The pairs are left with -1 for these ends and so close only the child's. A write end of the
    // output kept open here would stop its reader from ever seeing the end.
    child.stdin_ = std::exchange(in.write, -1);
    child.stdout_ = std::exchange(out.read, -1);
    child.stderr_ = std::exchange(err.read, -1);
    return child;   // the child's ends close with the PipePairs
}

// The source is left with no pid, marked as collected and without descriptors, so its destructor
// neither kills the child nor closes a pipe.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      reaped_(std::exchange(other.reaped_, true)),
      exit_code_(other.exit_code_),
      stdin_(std::exchange(other.stdin_, -1)),
      stdout_(std::exchange(other.stdout_, -1)),
      stderr_(std::exchange(other.stderr_, -1)) {}

ChildProcess::~ChildProcess() {
    if (pid_ > 0 && !reaped_) kill_and_wait();
    close_fd(stdin_);
    close_fd(stdout_);
    close_fd(stderr_);
}

int ChildProcess::take_stdin() { return std::exchange(stdin_, -1); }
int ChildProcess::take_stdout() { return std::exchange(stdout_, -1); }
int ChildProcess::take_stderr() { return std::exchange(stderr_, -1); }

Result<bool> ChildProcess::try_wait() {
    if (reaped_) return true;
    int status = 0;
    pid_t r;
    // WNOHANG makes waitpid return 0 while the child still runs; an interrupted call is simply
    // repeated.
    do r = waitpid(pid_, &status, WNOHANG);
    while (r < 0 && errno == EINTR);
    if (r < 0) return fail(files::error_text(errno));
    if (r == 0) return false;
    reaped_ = true;
    if (WIFEXITED(status)) exit_code_ = WEXITSTATUS(status);
    return true;
}

void ChildProcess::kill_and_wait() {
    if (pid_ <= 0 || reaped_) return;
    kill(-pid_, SIGKILL);   // the group: anything the child started goes too
    kill(pid_, SIGKILL);
    int status = 0;
    pid_t r;
    // The status is not examined, so exit_code_ stays empty here even if the child had exited by
    // itself just before the signal.
    do r = waitpid(pid_, &status, 0);
    while (r < 0 && errno == EINTR);
    reaped_ = true;
}

}  // namespace tarnwick::ai
