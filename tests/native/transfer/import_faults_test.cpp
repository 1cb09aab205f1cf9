// The import stopped at every one of its file operations, by the end of the process or by a disk
// fault: once the next start has finished what was left, the folder holds the old workspace, or
// the new one with the old one in its before-import copy; never a mix. An answer that says the
// data was put back is true at the moment it is given.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "transfer/data_export.hpp"
#include "transfer/transfer_harness.hpp"
#include "transfer/workspace_files.hpp"
#include "transfer/workspace_swap.hpp"

namespace tarnwick::transfer {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

using Files = std::map<std::string, std::string>;

const std::string copy_name = "backups/before-import-1";

class ImportFaults : public ::testing::Test {
protected:
    ImportFaults() {
        auto exported = build_export(source, nullptr, {"workspace", false, false, "1"}, 1790000000);
        if (!exported) throw std::runtime_error(exported.error().message);
        zip_bytes = file_bytes(exported->path);
        for (const auto& [name, content] : zip_content(zip_bytes).files)
            if (place_entry(name) == Placement::workspace) new_workspace[name] = content;
        old_workspace = workspace_of(folder);
        old_everything = snapshot(folder);
    }
    ~ImportFaults() override { seam::reset(); }

    static Files workspace_of(const fs::path& folder) {
        Files out;
        auto paths = workspace_files(folder);
        if (!paths) return {{"error", paths.error().message}};
        for (const std::string& path : *paths) out[path] = read_text(folder / path);
        return out;
    }

    void restore_old() {
        fs::remove_all(folder);
        for (const auto& [name, content] : old_everything) write_text(folder / name, content);
    }

    /// "old", "new" or what was found instead.
    std::string state() {
        if (fs::exists(folder / staging_folder_name)) return "import.tmp left behind";
        const Files now = workspace_of(folder);
        if (now == old_workspace) return "old";
        if (now != new_workspace) return "a mix of " + std::to_string(now.size()) + " files";
        return workspace_of(folder / copy_name) == old_workspace ? "new" : "new without its copy";
    }

    Result<ImportDone> import_now() {
        auto zip = read_workspace_zip(zip_bytes);
        if (!zip) return zip.error();
        return replace_workspace(folder, *zip, "1");
    }

    // Hundreds of imports, each flushing its files: in memory where the system has such a file
    // system, the order of the operations is what is tested here, not the disk.
    static fs::path memory_or_temp() {
        std::error_code ec;
        return fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm")
                                                                                : fs::temp_directory_path();
    }

    TempFolder tmp{memory_or_temp()};
    const fs::path source = tmp / "source";
    const fs::path folder = tmp / "data";
    FilledProtected filled_source{source};
    // The folder imported over: another protected folder, whose files share many names with the
    // import's (the parts of issuers "a" and "b", the shared image, the index, the template).
    FilledProtected filled_old{folder};
    Bytes zip_bytes;
    Files new_workspace, old_workspace, old_everything;
};

TEST_F(ImportFaults, KillAtEveryOperation) {
    seam::reset();
    auto complete = import_now();
    const std::uint64_t steps = seam::count();
    seam::reset();
    ASSERT_TRUE(complete) << complete.error().message;
    ASSERT_EQ(state(), "new");
    ASSERT_GT(steps, 50u);

    for (std::uint64_t at = 1; at <= steps + 1; ++at) {
        SCOPED_TRACE("killed before operation " + std::to_string(at));
        restore_old();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            ::_exit(import_now() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        if (at > steps) ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // What the next start does.
        auto finished = finish_interrupted_import(folder);
        ASSERT_TRUE(finished) << finished.error().message;
        const std::string found = state();
        EXPECT_TRUE(found == "old" || found == "new") << found;
        if (found == "old") {
            // Nothing of a copy that was begun and then given up stays behind.
            EXPECT_FALSE(fs::exists(folder / copy_name) && workspace_of(folder / copy_name) != old_workspace);
        }
    }
}

// A fault once at operation N: the answer is the import, or an error with the old folder; a
// fault from operation N on (the disk has gone): any answer, and after the next start the folder
// is old or new, never a mix. "Put back" is said only when it is true.
TEST_F(ImportFaults, DiskFaultAtEveryOperation) {
    seam::reset();
    ASSERT_TRUE(import_now());
    const std::uint64_t steps = seam::count();
    seam::reset();
    for (seam::Fault fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        for (std::uint64_t at = 1; at <= steps; ++at) {
            SCOPED_TRACE((fault == seam::Fault::fail_once ? "once at " : "onward from ") + std::to_string(at));
            restore_old();
            seam::reset({at, fault, EIO});
            auto imported = import_now();
            seam::reset();
            if (imported) {
                EXPECT_EQ(imported->backup, copy_name);
            } else {
                const std::string& message = imported.error().message;
                EXPECT_TRUE(message.ends_with(".")) << message;
                if (message.starts_with(msg::import_put_back)) {
                    EXPECT_EQ(workspace_of(folder), old_workspace) << message;
                }
                if (message.starts_with("The import failed and putting your data back failed too (")) {
                    EXPECT_TRUE(message.ends_with("so your data from before the import is in " +
                                                  (folder / copy_name).string() + "."))
                        << message;
                    EXPECT_EQ(workspace_of(folder / copy_name), old_workspace);
                }
            }
            auto finished = finish_interrupted_import(folder);
            ASSERT_TRUE(finished) << finished.error().message;
            const std::string found = state();
            const bool as_answered = found == (imported ? "new" : "old");
            EXPECT_TRUE(fault == seam::Fault::fail_once ? as_answered : found == "old" || found == "new")
                << found << " after " << error_of(imported);
        }
    }
}

// A journal left behind by an import that finished (its removal failed) changes nothing later:
// files written since stay.
TEST_F(ImportFaults, AJournalLeftByAFinishedImportTakesNothingAway) {
    ASSERT_TRUE(import_now());
    const Files imported = workspace_of(folder);
    // The journal of that import, as if its removal had failed, and a file the old workspace had
    // written again afterwards by the new one.
    const std::string own_index = [&] {
        for (const auto& [name, content] : old_workspace)
            if (name.starts_with("media/own-") && !new_workspace.contains(name)) return name;
        return std::string();
    }();
    ASSERT_FALSE(own_index.empty());
    write_text(folder / own_index, "written after the import");
    Json journal{{"phase", "swap"}, {"backup", copy_name}, {"extra", Json::array()}, {"new", Json::array()}};
    journal["old"] = Json::array();
    for (const auto& [name, content] : old_workspace) journal["old"].push_back(name);
    write_text(folder / staging_folder_name / "journal.json", journal.dump());
    ASSERT_TRUE(finish_interrupted_import(folder));
    EXPECT_EQ(read_text(folder / own_index), "written after the import");
    EXPECT_FALSE(fs::exists(folder / staging_folder_name));
    Files now = workspace_of(folder);
    now.erase(own_index);
    EXPECT_EQ(now, imported);
}

TEST_F(ImportFaults, ADamagedJournalIsReportedAndLeftAlone) {
    write_text(folder / staging_folder_name / "journal.json", R"({"phase":"swap","backup":"../elsewhere","old":[]})");
    auto finished = finish_interrupted_import(folder);
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error().message, "An interrupted import could not be finished: its journal " +
                                            (folder / staging_folder_name / "journal.json").string() + " is damaged.");
    auto imported = import_now();
    ASSERT_FALSE(imported);
    EXPECT_EQ(imported.error().message, finished.error().message);
    EXPECT_EQ(workspace_of(folder), old_workspace);
}

}  // namespace
}  // namespace tarnwick::transfer
