/*
 * Tests the file layer: atomic replacement, creating without replacing, examining, listing, and
 * the wording of errors. An atomic write goes to a temporary file that is flushed and renamed over
 * the target, after which the folder is flushed. The seam counts these operations and can fail or
 * kill at a chosen one, which lets the tests walk through every point of interruption. Its plan
 * and count are shared by all calls in the process, so tests reset it before counting and after a
 * fault.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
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

// Resets the fault plan after every test, whatever it armed.
class Files : public ::testing::Test {
protected:
    void TearDown() override { seam::reset(); }
    TempFolder tmp;
};

// Disk full, input/output error, no permission and read-only file system: each must come through
// as it is in the message.
constexpr int fault_errors[] = {EIO, ENOSPC, EACCES, EROFS};

TEST(TempPath, EachRuleNamesItsTemporaryFile) {
    struct Row {
        const char* target;
        TempName rule;
        const char* want;
    };
    // The extension rule replaces only the last extension, so archive.tar.gz becomes
    // archive.tar.tmp, and two targets that differ only in their extension share one temporary
    // name. The appended rules keep the full name and avoid that.
    const Row rows[] = {
        {"/d/vault.json", TempName::extension, "/d/vault.tmp"},
        {"/d/data/shared.bin", TempName::extension, "/d/data/shared.tmp"},
        {"/d/noextension", TempName::extension, "/d/noextension.tmp"},
        {"/d/archive.tar.gz", TempName::extension, "/d/archive.tar.tmp"},
        {"/d/invoices.json", TempName::appended, "/d/invoices.json.tmp"},
        {"/d/Invoice 7.pdf", TempName::appended_user_file, "/d/Invoice 7.pdf.tmp"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.target);
        EXPECT_EQ(temp_path(r.target, r.rule), fs::path(r.want));
    }
}

TEST_F(Files, WriteFileAtomicCreatesTheFolderAndLeavesNoTemp) {
    const fs::path target = tmp / "data" / "shared.bin";
    // The data folder does not exist yet; the write has to make it.
    ASSERT_TRUE(write_file_atomic(target, as_bytes("sealed")).ok());
    EXPECT_EQ(read_text(target), "sealed");
    EXPECT_FALSE(fs::exists(tmp / "data" / "shared.tmp"));
}

TEST_F(Files, WriteFileAtomicCountsEachStep) {
    // mkdir, write temp, flush temp, rename, flush folder: five chances to fail.
    seam::reset();
    ASSERT_TRUE(write_file_atomic(tmp / "vault.json", as_bytes("{}")).ok());
    EXPECT_EQ(seam::count(), 5u);
}

TEST_F(Files, ParentThatIsAFileCannotBeCreated) {
    write_text(tmp / "data", "a file where a folder must go");
    auto r = write_file_atomic(tmp / "data" / "shared.bin", as_bytes("x"));
    ASSERT_FALSE(r.ok());
    // The message names the folder that could not be made, not the file that was to go into it.
    EXPECT_EQ(r.error().message, "Could not create " + (tmp / "data").string() + ": " + error_text(ENOTDIR));
}

// A failed rename must name the target and keep the new content in the temporary file.
TEST_F(Files, FailedRenameNamesTheTargetAndKeepsTheTemp) {
    const fs::path target = tmp / "vault.json";
    // Writing a file below vault.json turns the target into a folder, and a file cannot be renamed
    // over a folder. The steps before the rename still succeed.
    write_text(target / "inside", "a folder in the way");
    auto r = write_file_atomic(target, as_bytes("new"));
    ASSERT_FALSE(r.ok());
    EXPECT_TRUE(r.error().message.starts_with("Could not write " + target.string() + ": ")) << r.error().message;
    EXPECT_EQ(read_text(tmp / "vault.tmp"), "new");
}

// Every operation of an atomic write fails in turn, once and from then on, with each disk error:
// the answer is an error, and up to the rename the old file is untouched.
TEST_F(Files, FaultAtEveryOperationNeverReportsSuccess) {
    const fs::path target = tmp / "data" / "vault.json";
    write_text(target, "old content");
    seam::reset();
    // A run without faults, to learn how many operations there are; the loop below then covers
    // each one.
    ASSERT_TRUE(write_file_atomic(target, as_bytes("old content")).ok());
    const auto steps = seam::count();
    // The order is folder, write, flush, rename, folder flush. A fault at 4 stops the rename, so
    // the old text stays. A fault at 5 comes after it, so the new text is in place although the
    // answer is an error.
    const std::uint64_t rename_step = 4;
    for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        for (int err : fault_errors) {
            for (std::uint64_t at = 1; at <= steps; ++at) {
                SCOPED_TRACE("operation " + std::to_string(at) + " errno " + std::to_string(err));
                // Needed in every round, because a fault at the last operation leaves the new
                // content in the target.
                write_text(target, "old content");
                seam::reset({at, fault, err});
                auto r = write_file_atomic(target, as_bytes("NEW CONTENT"));
                // Disarmed before the target is read and before the next round writes it again.
                seam::reset();
                ASSERT_FALSE(r.ok());
                EXPECT_TRUE(r.error().message.ends_with(": " + error_text(err))) << r.error().message;
                EXPECT_EQ(read_text(target), at <= rename_step ? "old content" : "NEW CONTENT");
            }
        }
    }
}

// The process is killed at every operation of a replacement; the target then holds the old or
// the new content, never a mix or nothing.
TEST_F(Files, KillAtEveryOperationLeavesOldOrNew) {
    const fs::path target = tmp / "invoices.json";
    // Different letters and lengths, so a mixed or cut-off file equals neither text.
    const std::string old_text(100000, 'o'), new_text(150000, 'n');
    // With TempName::appended the first operation is already the write of the temporary file, as
    // the next test shows, so four operations reach the folder's flush.
    for (std::uint64_t at = 1; at <= 4; ++at) {
        SCOPED_TRACE("kill before operation " + std::to_string(at));
        write_text(target, old_text);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The plan is armed in the child's own copy of memory, so the parent's seam is
            // untouched.
            seam::reset({at, seam::Fault::kill, 0});
            (void)write_file_atomic(target, as_bytes(new_text), TempName::appended);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that finished the write exits with 0, which means the kill never struck; that
        // must fail here and not pass as a good result.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        const std::string now = read_text(target);
        EXPECT_TRUE(now == old_text || now == new_text);
    }
}

TEST_F(Files, TmpAppendedAndReplacingNameTheirFiles) {
    const fs::path target = tmp / "invoices.json";
    // The fault strikes the write of the temporary file. The appended rule names that file in its
    // message, while appended_user_file names the target the user knows.
    seam::reset({1, seam::Fault::fail_once, ENOSPC});
    auto r = write_file_atomic(target, as_bytes("x"), TempName::appended);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().message, "Could not write " + target.string() + ".tmp: No space left on device.");

    // Armed again, because fail_once was used up by the write above.
    seam::reset({1, seam::Fault::fail_once, ENOSPC});
    auto p = write_file_atomic(tmp / "Invoice 7.pdf", as_bytes("x"), TempName::appended_user_file);
    ASSERT_FALSE(p.ok());
    EXPECT_EQ(p.error().message, "Could not write " + (tmp / "Invoice 7.pdf").string() + ": No space left on device.");
}

TEST_F(Files, WriteNewNeverReplacesAndDropsAHalfCopy) {
    const fs::path copy = tmp / "copy.json";
    ASSERT_TRUE(write_new(copy, as_bytes("first")).ok());
    // The second write must be refused with EEXIST, not skipped in silence, and the first content
    // must stay.
    auto again = write_new(copy, as_bytes("second"));
    EXPECT_EQ(errno_of(again), EEXIST);
    EXPECT_EQ(read_text(copy), "first");
}

TEST_F(Files, ExamineDoesNotFollowLinks) {
    // The link points at nothing, so examine succeeds only if it looks at the link itself.
    fs::create_symlink(tmp / "nowhere", tmp / "link");
    EXPECT_TRUE(examine(tmp / "link").ok());
    EXPECT_TRUE(is_missing(examine(tmp / "nowhere")));
    write_text(tmp / "file", "x");
    // A path that runs through a plain file gives ENOTDIR, and is_missing counts that as missing
    // just like ENOENT.
    EXPECT_TRUE(is_missing(examine(tmp / "file" / "below")));   // ENOTDIR
}

TEST_F(Files, ListFolderSortsAndTellsFilesFromFoldersAndLinks) {
    write_text(tmp / "b.zip", "b");
    write_text(tmp / "A.zip", "a");
    fs::create_directory(tmp / "sub");
    fs::create_symlink(tmp / "b.zip", tmp / "c-link.zip");
    auto listing = list_folder(tmp.path());
    ASSERT_TRUE(listing.ok());
    std::vector<std::string> names;
    // The kind is added to the name so one comparison covers both order and type. Capitals sort
    // before small letters, and a link is neither file nor folder even when it points at a file.
    for (const auto& e : *listing) names.push_back(e.name + (e.is_file ? ":file" : e.is_folder ? ":folder" : ":other"));
    EXPECT_EQ(names, (std::vector<std::string>{"A.zip:file", "b.zip:file", "c-link.zip:other", "sub:folder"}));
    EXPECT_TRUE(is_missing(list_folder(tmp / "missing")));
    seam::reset({1, seam::Fault::fail_once, EIO});
    EXPECT_EQ(errno_of(list_folder(tmp.path())), EIO);
    seam::reset();
}

// Callers pass a file error on as it is, so each one must name its verb, its path and the cause,
// and keep the errno for telling a missing file from a failure.
TEST_F(Files, EachFailureNamesItsVerbPathAndCause) {
    write_text(tmp / "file", "x");
    struct Row {
        const char* name;
        std::function<Result<void>()> run;
        std::string want;
        int err;
    };
    const fs::path missing = tmp / "missing" / "x";
    // Turns results of different types into Result<void> by dropping the value and passing the
    // error on unchanged, so one table can hold all the calls.
    const auto done = [](auto result) -> Result<void> {
        if (result) return {};
        return result.error();
    };
    // In the rename row it is the source that is missing, yet the message must name the
    // destination.
    const Row rows[] = {
        {"examine", [&] { return done(examine(missing)); }, "Could not read " + missing.string(), ENOENT},
        {"read", [&] { return done(read_all(missing)); }, "Could not read " + missing.string(), ENOENT},
        {"list", [&] { return done(list_folder(tmp / "file")); }, "Could not read " + (tmp / "file").string(), ENOTDIR},
        {"write", [&] { return write_all(missing, as_bytes("x"), false); }, "Could not write " + missing.string(), ENOENT},
        {"create", [&] { return make_folders(tmp / "file" / "sub"); }, "Could not create " + (tmp / "file" / "sub").string(),
         ENOTDIR},
        {"delete", [&] { return remove_file(missing); }, "Could not delete " + missing.string(), ENOENT},
        {"rename names the new name", [&] { return rename_over(missing, tmp / "to"); },
         "Could not write " + (tmp / "to").string(), ENOENT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const Result<void> result = r.run();
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, r.want + ": " + error_text(r.err));
        EXPECT_EQ(result.error().os_error, r.err);
    }
}

// The early read of the workspace tells versions of a file apart through a link too.
TEST_F(Files, ExamineFollowsALinkWhenAskedAndTellsVersionsApart) {
    write_text(tmp / "file", "one");
    fs::create_symlink(tmp / "file", tmp / "link");
    const auto link = examine(tmp / "link");
    const auto target = examine(tmp / "link", Links::followed);
    // Both results are dereferenced below, so a failure has to end the test here.
    ASSERT_TRUE(link && target);
    EXPECT_FALSE(link->is_file);
    EXPECT_TRUE(target->is_file);
    EXPECT_TRUE(target->same_version(*examine(tmp / "file")));
    // The bytes and the size stay the same, so only a comparison that looks beyond them can tell
    // the versions apart. target still holds what was seen before the replacement.
    ASSERT_TRUE(write_file_atomic(tmp / "file", as_bytes("one"), TempName::appended));   // a new inode
    EXPECT_FALSE(target->same_version(*examine(tmp / "file")));
}

// Other tests build their expected messages with error_text itself; this one pins the actual
// wording, the system's text with a full stop.
TEST(ErrorText, IsASentence) {
    EXPECT_EQ(error_text(ENOENT), "No such file or directory.");
    EXPECT_EQ(error_text(EIO), "Input/output error.");
}

}  // namespace
}  // namespace tarnwick::files
