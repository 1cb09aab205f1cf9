// The activity log under disk faults: every file operation of an append fails in turn, once and
// from then on, with each disk error, and the process is ended before each one. Afterwards the
// log still verifies, an append answered as done is there, and the next append goes on the chain.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "shared/files.hpp"
#include "vault/activity_log.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

class LogAppendFaults : public ::testing::Test {
protected:
    void TearDown() override { seam::reset(); }

    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data", {usual_people()[0]});
    const fs::path& folder = made.folder;
    const fs::path path = audit_log_path(folder);
    FakeClock clock;

    Result<void> append(std::string_view action) {
        clock.now = 1790000000;
        return append_audit_line(folder, Json{{"id", "p-1"}, {"name", "Ann"}}, action, "", Json::object(), clock);
    }
    Json read() { return read_activity_log(folder, *made.keys); }
    std::vector<std::string> actions() {
        std::vector<std::string> out;
        const Json report = read();
        for (const Json& entry : report["entries"]) out.push_back(entry.value("action", ""));
        return out;
    }
    // What a log that verifies must hold after one append answered `ok` (or not) to `before`.
    void expect_intact(const std::vector<std::string>& before, bool answered_ok, std::string_view action) {
        const Json report = read();
        EXPECT_TRUE(report["ok"].get<bool>()) << report.dump();
        std::vector<std::string> with = before;
        with.emplace_back(action);
        const auto now = actions();
        if (answered_ok) EXPECT_EQ(now, with) << "an append answered as done is missing";
        // A failed flush may leave the written entry in place; anything else is a loss or a stray.
        else EXPECT_TRUE(now == before || now == with);
        ASSERT_TRUE(append("after"));
        EXPECT_TRUE(read()["ok"].get<bool>()) << "the next append broke the chain";
    }
};

TEST_F(LogAppendFaults, FaultAtEveryOperationNeverBreaksTheLog) {
    // Both a log still to be made (the folder is flushed too) and one with entries.
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing ? "existing log" : "new log");
        fs::remove_all(path.parent_path());
        if (existing) {
            ASSERT_TRUE(append("one"));
            ASSERT_TRUE(append("two"));
        }
        const std::string start = fs::exists(path) ? read_text(path) : "";
        const auto before = actions();
        seam::reset();
        ASSERT_TRUE(append("counted"));
        const std::uint64_t steps = seam::count();
        ASSERT_GE(steps, existing ? 5u : 6u);   // vault.json, folder, tail, write, flush (+ folder flush)

        for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
            for (int err : {EIO, ENOSPC, EACCES, EROFS}) {
                for (std::uint64_t at = 1; at <= steps; ++at) {
                    SCOPED_TRACE("operation " + std::to_string(at) + " errno " + std::to_string(err) +
                                 (fault == seam::Fault::fail_once ? " once" : " onward"));
                    if (existing) write_text(path, start);
                    else fs::remove_all(path.parent_path());
                    seam::reset({at, fault, err});
                    const auto done = append("faulty");
                    seam::reset();
                    ASSERT_FALSE(done.ok());
                    EXPECT_TRUE(done.error().message.ends_with(files::error_text(err))) << done.error().message;
                    expect_intact(before, false, "faulty");
                }
            }
        }
    }
}

TEST_F(LogAppendFaults, KillAtEveryOperationLeavesAVerifiedLog) {
    ASSERT_TRUE(append("one"));
    const std::string start = read_text(path);
    const auto before = actions();
    seam::reset();
    ASSERT_TRUE(append("counted"));
    const std::uint64_t steps = seam::count();
    for (std::uint64_t at = 1; at <= steps + 1; ++at) {
        SCOPED_TRACE("killed before operation " + std::to_string(at));
        write_text(path, start);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            const bool ok = append("killed").ok();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Past the last operation the append finishes and must have answered success.
        if (at > steps) ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        expect_intact(before, at > steps, "killed");
    }
}

}  // namespace
}  // namespace tarnwick::vault
