/*
 * Tests reading the end of a file and appending to it, on real files, folders, links and pipes in
 * a temporary folder. Results are compared by errno, with 0 for success, so good and bad cases
 * share one table. Failures come from three sources: the wrong kind of file at the path, a fault
 * plan armed through seam::reset, and a real file size limit set in a child process. seam::reset
 * also restarts the operation count that seam::count returns.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cerrno>
#include <string>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::files {
namespace {

using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// The errno a file operation failed with; 0 for a success.
template <class T>
int errno_of(const Result<T>& result) {
    return result ? 0 : result.error().os_error;
}

// The fault plan outlives a single test, so it is cleared in TearDown, which runs even when an
// ASSERT ends the test early.
class TailAndAppend : public ::testing::Test {
protected:
    void TearDown() override { seam::reset(); }
    TempFolder tmp;
};

TEST_F(TailAndAppend, ReadTailCases) {
    write_text(tmp / "log", "first\nsecond\n");
    write_text(tmp / "empty", "");
    fs::create_directories(tmp / "folder");
    fs::create_symlink(tmp / "log", tmp / "link");
    ::mkfifo((tmp / "pipe").c_str(), 0600);
    struct Row {
        const char* name;
        const char* file;
        std::uint64_t max_bytes;
        int err;
        // Size of the whole file, not of the part returned: with a limit of 7 the 13-byte log
        // gives "second\n" and still reports 13.
        std::uint64_t size;
        const char* bytes;
    };
    // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
    // blocking open would hang the test instead of failing it.
    const Row rows[] = {
        {"whole file when it is short", "log", 100, 0, 13, "first\nsecond\n"},
        {"only the last bytes of a long file", "log", 7, 0, 13, "second\n"},
        {"empty file", "empty", 10, 0, 0, ""},
        {"missing file", "absent", 10, ENOENT, 0, ""},
        {"folder in the file's place", "folder", 10, EISDIR, 0, ""},
        {"link in the file's place is not followed", "link", 10, ELOOP, 0, ""},
        {"pipe in the file's place does not hang", "pipe", 10, EINVAL, 0, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto tail = read_tail(tmp / r.file, r.max_bytes);
        EXPECT_EQ(errno_of(tail), r.err);
        // A failed read is replaced by an empty Tail, so the error rows can expect size 0 and no
        // bytes through the same two checks.
        const Tail found = tail ? *tail : Tail{};
        EXPECT_EQ(found.size_bytes, r.size);
        EXPECT_EQ(found.bytes, r.bytes);
    }
}

TEST_F(TailAndAppend, AppendCreatesThenExtends) {
    const fs::path log = tmp / "log" / "audit.log";
    // append creates the file but not its folder; the "missing folder" row of the next test
    // expects ENOENT for that.
    fs::create_directories(log.parent_path());
    ASSERT_TRUE(append(log, as_bytes("one\n"), true).ok());
    ASSERT_TRUE(append(log, as_bytes("two\n"), false).ok());
    EXPECT_EQ(read_text(log), "one\ntwo\n");
}

TEST_F(TailAndAppend, AppendRefusesWhatIsNotAPlainFile) {
    write_text(tmp / "real.log", "kept\n");
    fs::create_symlink(tmp / "real.log", tmp / "link.log");
    fs::create_directories(tmp / "folder.log");
    ::mkfifo((tmp / "pipe.log").c_str(), 0600);
    struct Row {
        const char* name;
        const char* file;
        int err;
    };
    // ENXIO is what a non-blocking open for writing gives on a pipe that nobody reads; a blocking
    // open would wait.
    const Row rows[] = {
        {"link to a real file", "link.log", ELOOP},
        {"folder", "folder.log", EISDIR},
        {"pipe without a reader", "pipe.log", ENXIO},
        {"missing folder", "absent/x.log", ENOENT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(errno_of(append(tmp / r.file, as_bytes("line\n"), true)), r.err);
    }
    // Had the link been followed, "line\n" would have landed in this file.
    EXPECT_EQ(read_text(tmp / "real.log"), "kept\n");
}

// Open and write, the flush, and for a file it made the folder's flush: each may fail.
TEST_F(TailAndAppend, AppendCountsEachStep) {
    struct Row {
        const char* name;
        bool exists;
        bool sync;
        std::uint64_t steps;
    };
    const Row rows[] = {
        {"new file, flushed", false, true, 3},
        {"existing file, flushed", true, true, 2},
        {"new file, not flushed", false, false, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const fs::path log = tmp / (std::string(r.name) + ".log");
        if (r.exists) write_text(log, "old\n");
        // Restarts the count, so that steps of earlier rows are not added to this one.
        seam::reset();
        ASSERT_TRUE(append(log, as_bytes("new\n"), r.sync).ok());
        EXPECT_EQ(seam::count(), r.steps);
    }
}

// Each step fails once and from then on: the answer is the error, and when it came before the
// write the file is unchanged; after it (the flushes) the bytes are there but not promised.
TEST_F(TailAndAppend, FaultAtEveryStepIsReported) {
    const fs::path log = tmp / "audit.log";
    for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        for (int err : {EIO, ENOSPC, EACCES, EROFS}) {
            for (std::uint64_t at = 1; at <= 3; ++at) {
                SCOPED_TRACE("operation " + std::to_string(at) + " errno " + std::to_string(err));
                // The file must be new each time: only then is there a third operation, the
                // folder's flush. With an existing file there are two, and a fault planned for the
                // third would never strike.
                fs::remove(log);
                seam::reset({at, fault, err});
                const auto done = append(log, as_bytes("line\n"), true);
                // Disarmed before the checks; the outcome is already held in done.
                seam::reset();
                EXPECT_EQ(errno_of(done), err);
                if (at == 1) EXPECT_FALSE(fs::exists(log));
                else EXPECT_EQ(read_text(log), "line\n");
            }
        }
    }
}

// A write that fails part-way leaves the file as it was: a file size limit of 10 bytes lets the
// first bytes of a longer append through, then fails with EFBIG.
TEST_F(TailAndAppend, WriteCutShortLeavesNoPart) {
    const fs::path log = tmp / "audit.log";
    write_text(log, "old\n");
    // The size limit applies to a whole process, and an ordinary process cannot raise its hard
    // limit again, so a child takes it on instead of the test runner.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // Going over the limit raises SIGXFSZ, which kills by default; with it ignored the write
        // returns EFBIG. "old\n" takes 4 of the 10 bytes, so 6 bytes of the new line fit before
        // the failure.
        struct rlimit limit{10, 10};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        // The child can report only through its exit code. It leaves by _exit, which runs no
        // destructors or exit handlers of the copied test process.
        const auto done = append(log, as_bytes("a line longer than the limit\n"), true);
        ::_exit(errno_of(done) == EFBIG ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_text(log), "old\n");
}

}  // namespace
}  // namespace tarnwick::files
