// The application's side of a run: the worker is started, fed, polled, killed after the time
// limit and its ending turned into the answer. Most workers here are small shell scripts that
// behave the way a worker can fail; one run uses the real program.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <future>

#include "ai/client.hpp"
#include "ai_fixture.hpp"

namespace tarnwick::testing {
namespace {

using namespace std::chrono_literals;
using ai::MaskJob;
using ai::MemoryMb;

// True when this process has no child at all: none running and none left as a zombie.
bool no_children_left() {
    // waitpid returns 0 while a child still runs and the child's id when it finds a zombie, so
    // only -1 with ECHILD proves that none is left. A zombie found here is reaped by the check
    // itself.
    errno = 0;
    return waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

// One temporary folder serves as the extras folder, as home of the worker scripts and as the place
// where they leave marks through $D. gtest builds a new fixture for each test, so no mark passes
// from one test to the next.
class AiRun : public ::testing::Test {
protected:
    // A job whose worker is the shell script `body` (it gets "--ai-mask" like the real one).
    MaskJob job_for(const std::string& body, std::uint64_t size = 2) {
        // The counter gives each script its own file, so one test can hold several jobs at once
        // without a later script replacing an earlier one.
        const fs::path script = folder_ / ("worker" + std::to_string(++scripts_) + ".sh");
        write_text(script, "#!/bin/sh\nD='" + folder_.path().string() + "'\n" + body + "\n");
        // The script is started as a program of its own, so it needs the execute bit; without it
        // the start would fail before any line of the script ran.
        fs::permissions(script, fs::perms::owner_all);
        MaskJob job;
        job.extras_folder = folder_.path();
        job.spec = {{"size", size}};
        job.size = size;
        job.executable = script;
        // A fixed reading takes the place of the computer's own, so the tests do not depend on how
        // much memory happens to be free.
        job.memory = [] { return MemoryMb{}; };
        return job;
    }
    // Folds success and failure into one string so that a table can compare both. A success shows
    // only the number of bytes, not their values.
    std::string error_of(const MaskJob& job, const Bytes& pixels) {
        auto r = ai::run_mask(job, pixels);
        return r.ok() ? "answered " + std::to_string(r->size()) + " bytes" : r.error().message;
    }
    bool exists(const char* name) const { return fs::exists(folder_ / name); }

    TempFolder folder_;
    int scripts_ = 0;
};

// The raw string leaves the octal escapes to the shell's printf, which writes nine bytes: width 1
// and height 1 as four bytes each, low byte first, then one mask byte of 255.
const std::string eight_bytes = R"(printf '\001\000\000\000\001\000\000\000\377')";

TEST_F(AiRun, WorkerEndingsBecomeAnswers) {
    const std::string stopped(ai::msg::stopped_early);
    struct Case {
        const char* name;
        std::string script;
        std::uint64_t size;
        std::string want;   // an error sentence, or "answered N bytes"
    };
    // The exit status counts before the output: the nine bytes accepted after exit 0 are dropped
    // after exit 3 or a signal. Seven bytes are one short of the width and height. At size 512 the
    // picture has 512 * 512 * 4 = 1048576 bytes, more than a pipe holds by default, so the worker
    // ends while the request is still being written, and that must become an answer too.
    const Case cases[] = {
        {"exit 0 with an answer", "cat > /dev/null; " + eight_bytes, 2, "answered 9 bytes"},
        {"exit 0 with a message beside the answer", "cat > /dev/null; echo note >&2; " + eight_bytes, 2,
         "answered 9 bytes"},
        {"exit 0 with 7 bytes", "cat > /dev/null; printf abcdefg", 2, stopped},
        {"exit 0 with 7 bytes, the picture left unread", "printf abcdefg", 512, stopped},
        {"exit 2 with only white space", "cat > /dev/null; printf ' \\n\\t ' >&2; exit 2", 2, stopped},
        {"exit 2 with a message", "cat > /dev/null; printf '  The model broke.\\n' >&2; exit 2", 2,
         "The model broke."},
        {"exit 2 with a message that is not UTF-8", "printf 'Bad \\377.' >&2; exit 2", 2, stopped},
        {"exit 3", "cat > /dev/null; " + eight_bytes + "; exit 3", 2, stopped},
        {"ended by a signal", "cat > /dev/null; " + eight_bytes + "; kill -9 $$", 2, stopped},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(job_for(c.script, c.size), picture(c.size, 1)), c.want);
        // Checked after each case, because a worker that has ended stays a zombie until run_mask
        // waits for it, however it ended.
        EXPECT_TRUE(no_children_left());
    }
}

TEST_F(AiRun, WorkerGetsItsSwitchAndTheFramedRequest) {
    MaskJob job = job_for("echo \"$@\" > \"$D/args\"; cat > \"$D/request\"; " + eight_bytes);
    // The keys are given out of order on purpose of the comparison below: the JSON object writes
    // them sorted, as model, native, size.
    job.spec = {{"size", 2}, {"model", "m.onnx"}, {"native", {{"linux", "r.so"}}}};
    const Bytes pixels = picture(2, 9, 8, 7);
    ASSERT_EQ(error_of(job, pixels), "answered 9 bytes");
    EXPECT_EQ(read_text(folder_ / "args"), "--ai-mask\n");
    const std::string header = R"({"extras":")" + folder_.path().string() +
                               R"(","spec":{"model":"m.onnx","native":{"linux":"r.so"},"size":2}})";
    // The expected bytes come from frame_request itself, so this shows that the worker receives
    // one whole frame and nothing after it. The layout of the frame has its own test in
    // request_test.cpp.
    const Bytes want = ai::frame_request(header, pixels);
    EXPECT_EQ(read_text(folder_ / "request"), std::string(want.begin(), want.end()));
}

TEST_F(AiRun, RefusalsComeBeforeAnyWorkerStarts) {
    // A worker that did start would leave this mark. The folder is shared by all cases, so a mark
    // left by one would fail the later ones as well.
    const std::string marks = "touch \"$D/started\"; cat > /dev/null; " + eight_bytes;
    MaskJob short_picture = job_for(marks, 4);
    MaskJob small_computer = job_for(marks);
    small_computer.memory_mb = 8192;
    small_computer.memory = [] { return MemoryMb{4096, 4000}; };
    MaskJob busy_computer = job_for(marks);
    // The total is large enough here, so the refusal must come from the free memory, measured
    // against the job's default need.
    busy_computer.memory = [] { return MemoryMb{16384, 2048}; };
    MaskJob zero_size = job_for(marks);
    zero_size.size = 0;
    MaskJob odd_folder = job_for(marks);
    // The byte 0xFF occurs in no valid UTF-8 text, so this path cannot be written into the JSON
    // header.
    odd_folder.extras_folder = folder_ / "extras-\xff";

    struct Case {
        const char* name;
        const MaskJob& job;
        Bytes pixels;
        std::string want;
    };
    const Case cases[] = {
        {"a body one byte short", short_picture, Bytes(63, 1), "The picture for the AI model must be 4 \u00d7 4 pixels."},
        {"too little memory in the computer", small_computer, picture(2, 1),
         "The AI background removal needs about 8.0 GB of memory, and this computer has 4.0 GB."},
        {"too little free memory", busy_computer, picture(2, 1),
         "The AI background removal needs about 6.3 GB of free memory, and 2.0 GB is free right now. Close other "
         "programs and try again."},
        {"size 0", zero_size, {}, std::string(ai::msg::unusable_size)},
        {"a folder name that is not text", odd_folder, picture(2, 1), std::string(ai::msg::folder_not_text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(error_of(c.job, c.pixels), c.want);
        EXPECT_FALSE(exists("started"));
    }
}

TEST_F(AiRun, MissingProgramCannotStart) {
    MaskJob job = job_for("");
    job.executable = folder_ / "no-such-program";
    EXPECT_EQ(error_of(job, picture(2, 1)), "The AI background removal could not start: No such file or directory.");
}

TEST_F(AiRun, SlowWorkerIsKilledAndTheNextRunWorks) {
    struct Case {
        const char* name;
        std::string script;
    };
    const Case cases[] = {
        {"a worker that sleeps", "exec sleep 30"},
        // The child's children hold the pipes too; they go with its process group.
        {"a worker whose own child sleeps", "sleep 30 & sleep 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MaskJob slow = job_for(c.script);
        // The limit lies far below the 30 seconds of sleep and the bound of 5 seconds far above
        // it, so a slow computer still passes while a run that waits for the sleeper fails.
        slow.time_limit = 200ms;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(error_of(slow, picture(2, 1)), ai::msg::took_too_long);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_TRUE(no_children_left());
        // A normal run straight afterwards shows that the killed one left nothing behind that
        // blocks the next.
        EXPECT_EQ(error_of(job_for("cat > /dev/null; " + eight_bytes), picture(2, 1)), "answered 9 bytes");
    }
}

TEST_F(AiRun, TwoRunsNeverOverlap) {
    // Each worker holds a folder while it runs; a second one arriving meanwhile notes it.
    const MaskJob job = job_for("mkdir \"$D/busy\" || touch \"$D/overlap\"; sleep 0.3; rmdir \"$D/busy\"; "
                                "cat > /dev/null; " +
                                eight_bytes);
    const Bytes pixels = picture(2, 1);
    const auto start = std::chrono::steady_clock::now();
    auto first = std::async(std::launch::async, [&] { return error_of(job, pixels); });
    auto second = std::async(std::launch::async, [&] { return error_of(job, pixels); });
    EXPECT_EQ(first.get(), "answered 9 bytes");
    EXPECT_EQ(second.get(), "answered 9 bytes");
    EXPECT_FALSE(exists("overlap"));
    // Two sleeps of 0.3 seconds one after the other take at least 600 ms, while runs side by side
    // could end after about 300 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 600ms);
}

// The real worker: a picture and a mask larger than a pipe holds go through at the same time.
TEST_F(AiRun, RealWorkerAnswersThroughThePipes) {
    const ExtrasFolder& extras = shared_extras();
    MaskJob job;
    job.extras_folder = extras.path();
    job.spec = ExtrasFolder::spec(extras.model("red320.onnx", onnx::red_channel_model(320)), 320);
    // The picture has 320 * 320 * 4 = 409600 bytes and the answer 8 + 102400, so a side that
    // finished writing before it read could block the other for good.
    job.size = 320;
    job.executable = program();
    job.memory = [] { return MemoryMb{}; };
    auto answer = ai::run_mask(job, picture(320, 255));
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(*answer, mask_of(320, 320, 0xE7));

    job.spec["output"] = "mask";
    // Size and picture still match, so only the model's name can cause the refusal, and the
    // sentence must reach the caller unchanged.
    job.spec["model"] = "../red320.onnx";
    EXPECT_EQ(error_of(job, picture(320, 255)), "extras.json names a file outside the extras folder.");
    EXPECT_TRUE(no_children_left());
}

}  // namespace
}  // namespace tarnwick::testing
