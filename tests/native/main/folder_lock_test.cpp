#include "main/folder_lock.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
namespace fs = std::filesystem;

// The id of a process that ran and is gone (reaped, so no zombie keeps it alive).
long long gone_pid() {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// A copy killed in the middle of its writes left temporaries behind. The copy that takes the
// folder removes those whose process is gone, in the folders the program writes, and nothing
// else; a copy that does not hold the folder removes nothing.
TEST(StaleTemporaries, TheCopyThatTakesTheFolderRemovesOnlyDeadWritersTemporaries) {
    TempFolder tmp;
    const fs::path data = tmp / "shared";
    const std::string dead = std::to_string(gone_pid()), mine = std::to_string(::getpid());
    struct Row {
        std::string path;
        bool removed;
    };
    const Row rows[] = {
        {"invoices.json." + dead + "-3.tmp", true},
        {"vault." + dead + "-1.tmp", true},
        {"data/shared." + dead + "-12.tmp", true},
        {"templates/t.zip." + dead + "-2.tmp", true},
        {"media/logo.bin." + dead + "-4.tmp", true},
        {"media/thumbs/logo.bin." + dead + "-5.tmp", true},
        {"backups/invoices-2026-12-18.json." + dead + "-6.tmp", true},
        {"backups/2026-12-18/shared.bin." + dead + "-7.tmp", true},
        {"invoices.json." + mine + "-3.tmp", false},   // a write of this very process
        {"invoices.json.1-3.tmp", false},               // a process that runs
        {"invoices.json.tmp", false},                   // no process named
        {"notes." + dead + ".tmp", false},              // no count
        {"." + dead + "-1.tmp", false},                 // no name before it
        {"invoices.json." + dead + "-x.tmp", false},
        {"invoices.json." + dead + "-1.tmp.keep", false},
        {"Documents/letter.pdf." + dead + "-1.tmp", false},              // not a folder the program writes
        {"backups/before-import-1/data/shared." + dead + "-1.tmp", false},   // deeper than backups' own folders
    };
    for (const Row& r : rows) write_text(data / r.path, "half written");
    fs::create_directories(data / ("folder." + dead + "-1.tmp"));
    fs::create_symlink(tmp / "elsewhere", data / ("link." + dead + "-1.tmp"));

    release_data_folder();
    // Another copy holds the folder: this one writes nothing, so it removes nothing either.
    auto other_copy = files::lock_file(data / folder_lock_name, files::LockWait::fail_if_held);
    ASSERT_TRUE(other_copy);
    EXPECT_FALSE(claim_data_folder(data).held_here);
    for (const Row& r : rows) EXPECT_TRUE(fs::exists(data / r.path)) << r.path;

    other_copy->release();
    EXPECT_TRUE(claim_data_folder(data).held_here);
    for (const Row& r : rows) EXPECT_EQ(fs::exists(data / r.path), !r.removed) << r.path;
    EXPECT_TRUE(fs::is_directory(data / ("folder." + dead + "-1.tmp")));
    EXPECT_TRUE(fs::is_symlink(data / ("link." + dead + "-1.tmp")));
    release_data_folder();
}

}  // namespace
}  // namespace tarnwick::main
