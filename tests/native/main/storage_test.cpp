/*
 * Runs save_data, load_data and data_path through the command harness and compares each answer,
 * printed as "json: ..." or "error: ...", with the files then found in the data folder. A test
 * sets up the folder, sends a command in JSON or raw form, and reads the disk back. Cases that
 * need a fresh start delete the folder first, because nothing clears it between loop rounds. The
 * fault tests arm the seam with an operation number, so they depend on the exact order of file
 * operations in a load or save. They must arm it after the setup and disarm it before the next
 * case.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <optional>

#include "command_harness.hpp"
#include "main/storage.hpp"

namespace tarnwick::main {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using webview::Headers;
using webview::Json;
using webview::Payload;
using testing::read_text;
using testing::write_text;
namespace seam = files::seam;

// The folders `data` and `tmp` come from the harness. Tests may point `data` elsewhere, and the
// helpers here follow because they build their paths on each call.
class Storage : public CommandHarness {
protected:
    std::string save(const std::string& text, const std::string& day) {
        return run("save_data", Payload::of_json(Json{{"json", text}, {"day", day}}));
    }
    // The page's usual form: the text as the body, the day in a header.
    std::string save_raw(const std::string& text, const std::string& day) {
        Headers headers;
        headers.add("x-day", day);
        return run_raw("save_data", text, std::move(headers));
    }
    fs::path workspace() const { return data / "invoices.json"; }
    // Gives sorted names, since a directory iterator has no fixed order and the tests compare
    // whole lists. A missing folder gives an empty list, so "no copies" reads the same whether or
    // not the folder was ever created.
    std::vector<std::string> backups() const {
        std::vector<std::string> names;
        // Iterating over a missing folder would throw.
        if (!fs::exists(data / "backups")) return names;
        for (const auto& e : fs::directory_iterator(data / "backups")) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(Storage, FirstStartInAnEmptyFolder) {
    EXPECT_EQ(run("data_path"), "json: \"" + workspace().string() + "\"");
    EXPECT_EQ(run("load_data"), "json: \"\"");
    EXPECT_EQ(save("{\n  \"version\": 2\n}", "2026-09-28"), "json: null");
    EXPECT_EQ(read_text(workspace()), "{\n  \"version\": 2\n}");
    EXPECT_TRUE(backups().empty());
    EXPECT_FALSE(fs::exists(data / "invoices.json.tmp"));
}

TEST_F(Storage, TextIsStoredAndLoadedByteForByte) {
    // Text that is not JSON, two- and three-byte UTF-8 characters, and an empty text. The JSON
    // form stores the empty one, while the raw form refuses an empty body.
    const std::string texts[] = {"not json at all {", "{\"name\":\"M\xC3\xBCller \xE2\x82\xAC\"}\n", ""};
    for (const auto& text : texts) {
        SCOPED_TRACE(text);
        ASSERT_EQ(save(text, "2026-01-01"), "json: null");
        // Uses dispatch to compare the value itself, so the escaping of quotes and line breaks in
        // a printed answer plays no part.
        auto loaded = dispatch("load_data", Payload::of_json(Json::object()));
        ASSERT_TRUE(loaded.has_value());
        EXPECT_EQ(loaded->answer.value, Json(text));
    }
}

// A copy holds the text a save is about to replace, and a day's first copy is kept. With a and b
// saved on the 28th and c on the 29th, a finds nothing to copy, b copies a under the 28th, and c
// copies b under the 29th. Names keep the digits and hyphens of the day, so "../../2026" becomes
// 2026 and "today" leaves nothing to name a copy by.
TEST_F(Storage, DailyCopies) {
    struct Save {
        std::string text, day;
    };
    // The two want lists run in parallel, with names in sorted order to match backups().
    struct Row {
        const char* name;
        std::vector<Save> saves;
        std::vector<std::string> want_names;
        std::vector<std::string> want_contents;
    };
    const Row rows[] = {
        {"first save makes no copy", {{"a", "2026-09-28"}}, {}, {}},
        {"two saves on one day keep the data from before the first",
         {{"a", "2026-09-28"}, {"b", "2026-09-28"}, {"c", "2026-09-28"}},
         {"invoices-2026-09-28.json"}, {"a"}},
        {"the next day adds a second copy",
         {{"a", "2026-09-28"}, {"b", "2026-09-28"}, {"c", "2026-09-29"}},
         {"invoices-2026-09-28.json", "invoices-2026-09-29.json"}, {"a", "b"}},
        {"a day with slashes is named by its digits", {{"a", "x"}, {"b", "2026/09/28"}}, {"invoices-20260928.json"}, {"a"}},
        {"a day of letters makes no copy", {{"a", "x"}, {"b", "today"}}, {}, {}},
        {"an empty day makes no copy", {{"a", ""}, {"b", ""}}, {}, {}},
        {"a day cannot leave the backups folder", {{"a", "x"}, {"b", "../../2026"}}, {"invoices-2026.json"}, {"a"}},
    };
    for (bool raw : {false, true})
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + (raw ? " (raw body)" : " (JSON arguments)"));
        // Copies left by the previous row would otherwise show up in this row's list.
        fs::remove_all(data);
        for (const auto& s : r.saves) ASSERT_EQ(raw ? save_raw(s.text, s.day) : save(s.text, s.day), "json: null");
        EXPECT_EQ(read_text(workspace()), r.saves.back().text);
        // Stops on a mismatch, because the loop below opens the files by these names.
        ASSERT_EQ(backups(), r.want_names);
        for (std::size_t i = 0; i < r.want_names.size(); ++i)
            EXPECT_EQ(read_text(data / "backups" / r.want_names[i]), r.want_contents[i]);
    }
}

TEST_F(Storage, ACopyThatCannotBeMadeDoesNotStopTheSave) {
    // Gives the second save something to copy; without an existing workspace the blocked folder
    // would not matter.
    ASSERT_EQ(save("a", "2026-09-28"), "json: null");
    write_text(data / "backups", "a file where the folder must go");
    EXPECT_EQ(save("b", "2026-09-29"), "json: null");
    EXPECT_EQ(read_text(workspace()), "b");
}

// A read failure is never an empty workspace: only a missing invoices.json loads as "".
TEST_F(Storage, LoadFailuresAreErrorsNotEmpty) {
    // `arrange` receives the workspace path, an empty `plan` injects no fault, and `reason` is the
    // end of the expected sentence.
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        seam::Plan plan;
        std::string reason;
    };
    // The dangling link matters because a check that follows links would see no file there and
    // load it as "".
    const Row rows[] = {
        {"a folder named invoices.json", [](const fs::path& p) { fs::create_directories(p); }, {}, "Is a directory."},
        {"text that is not UTF-8", [](const fs::path& p) { write_text(p, "{\"n\":\"\xFF\"}"); }, {},
         "The file is not valid UTF-8 text."},
        {"a link to nothing", [](const fs::path& p) { fs::create_symlink(p.parent_path() / "gone", p); }, {},
         "No such file or directory."},
        // 1: vault.json, 2 and 3: the sealed data check (data folder, log), 4: invoices.json
        {"examining fails", [](const fs::path& p) { write_text(p, "{}"); }, {4, seam::Fault::fail_once, EIO},
         "Input/output error."},
        {"reading fails", [](const fs::path& p) { write_text(p, "{}"); }, {5, seam::Fault::fail_once, EACCES},
         "Permission denied."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(data);
        // Creating a symlink does not create its parent folder.
        fs::create_directories(data);
        r.arrange(workspace());
        // Armed after `arrange`, so operation 1 is the first one of the load.
        seam::reset(r.plan);
        EXPECT_EQ(run("load_data"), "error: Could not read " + workspace().string() + ": " + r.reason);
        seam::reset();
    }
}

// Protection fails closed: a vault.json of any kind keeps the plain path away.
TEST_F(Storage, AnyVaultJsonMakesTheFolderProtected) {
    // The last kind is a dangling link, which a check that follows links would take for a missing
    // vault.json.
    const std::function<void(const fs::path&)> kinds[] = {
        [](const fs::path& v) { write_text(v, "{\"version\":1}"); },
        [](const fs::path& v) { write_text(v, ""); },
        [](const fs::path& v) { fs::create_directories(v); },
        [](const fs::path& v) { fs::create_symlink(v.parent_path() / "gone", v); },
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE("vault.json kind " + std::to_string(i));
        fs::remove_all(data);
        write_text(workspace(), "plain leftovers");
        kinds[i](data / "vault.json");
        // The path is still answered while the folder is locked; loading and saving are not.
        EXPECT_EQ(run("data_path"), "json: \"" + workspace().string() + "\"");
        EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
        EXPECT_EQ(save("new", "2026-09-28"), "error: locked: sign in first.");
        EXPECT_EQ(read_text(workspace()), "plain leftovers");
        EXPECT_TRUE(backups().empty());
    }
    // Failing to examine vault.json also counts as protected.
    fs::remove_all(data);
    // Operation 1 of a save examines vault.json. The folder does not exist here, so without the
    // fault this would be an ordinary first save that creates it.
    seam::reset({1, seam::Fault::fail_once, EIO});
    EXPECT_EQ(save("new", "2026-09-28"), "error: locked: sign in first.");
    EXPECT_FALSE(fs::exists(data));
}

// A protected folder whose vault.json was deleted became a plain, empty workspace beside its
// sealed data, and the next save wrote readable invoices there (D37).
TEST_F(Storage, SealedDataWithoutVaultJsonIsNotAPlainFolder) {
    const std::string missing =
        "error: This data folder holds protected data, but its vault.json is missing: put it back from a copy to "
        "open the data.";
    struct Row {
        const char* name;
        const char* file;   // below the data folder
        bool plain;
    };
    const Row rows[] = {
        {"a sealed shared part", "data/shared.bin", false},
        {"an issuer part only", "data/issuer-0123456789abcdef.bin", false},
        {"the activity log", "log/audit.log", false},
        {"a leftover workspace beside the sealed data", "data/shared.bin", false},
        {"a data folder without sealed parts", "data/notes.txt", true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(data);
        write_text(data / r.file, "x");
        // The row is recognised by its name, so that name must keep starting with "a leftover".
        if (std::string_view(r.name).starts_with("a leftover")) write_text(workspace(), "{\"old\":1}");
        const bool had_workspace = fs::exists(workspace());
        // Compares two booleans: a sealed row must give exactly this error, and the plain row may
        // give any other answer. The load after << runs again only when the check fails.
        EXPECT_EQ(run("load_data") == missing, !r.plain) << run("load_data");
        EXPECT_EQ(save("{\"new\":1}", "2026-10-01") == missing, !r.plain);
        if (!r.plain) {
            // One row starts with a workspace, so the check is that the refused save neither
            // created nor removed it.
            EXPECT_EQ(fs::exists(workspace()), had_workspace);
            EXPECT_FALSE(fs::exists(data / "backups"));
        }
    }
}

TEST_F(Storage, ArgumentErrorsWriteNothing) {
    EXPECT_EQ(run("save_data", R"({"json":"{}"})"),
              "error: invalid args `day` for command `save_data`: command save_data missing required key day");
    EXPECT_EQ(run("save_data", R"({"json":5,"day":"2026-01-01"})"),
              "error: invalid args `json` for command `save_data`: invalid type: integer `5`, expected a string");
    // Arguments are rejected before storage is touched, so not even the folder appears.
    EXPECT_FALSE(fs::exists(data));
}

// A raw save that lacks its day or its text, or whose text could not be loaded again, writes
// nothing: neither the workspace nor a daily copy of it.
TEST_F(Storage, RawSaveErrorsWriteNothing) {
    struct Row {
        const char* name;
        std::string body;
        // nullopt sends no x-day header at all.
        std::optional<std::string> day;
        std::string want;
    };
    const std::string no_day = "error: The save did not say which day it is; nothing was saved.";
    // In the last body, C3 opens a two-byte character but 28 cannot continue one.
    const Row rows[] = {
        {"no day header", "{}", std::nullopt, no_day},
        {"a day header with a byte above 126", "{}", "2026-09-29\xC3\xA9", no_day},
        {"a day header with a line feed", "{}", "2026-09-29\n", no_day},
        {"an empty body", "", "2026-09-29", "error: The workspace text arrived empty; nothing was saved."},
        {"a body that is not UTF-8", "{\"name\":\"\xC3\x28\"}", "2026-09-29",
         "error: The workspace text is not valid UTF-8; nothing was saved."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(data);
        // Saved a day earlier than the days in the rows, so an accepted save would make a copy.
        // The empty list below thus shows that the refusal comes before the copy step.
        ASSERT_EQ(save("before", "2026-09-28"), "json: null");
        Headers headers;
        if (r.day) headers.add("x-day", *r.day);
        EXPECT_EQ(run_raw("save_data", r.body, std::move(headers)), r.want);
        EXPECT_EQ(read_text(workspace()), "before");
        EXPECT_TRUE(backups().empty());
    }
}

TEST_F(Storage, RawSaveTakesAPercentEncodedDay) {
    ASSERT_EQ(save_raw("a", "2026-09-28"), "json: null");
    // %2D stands for a hyphen. Left undecoded, the digits alone would name the copy
    // invoices-2026209229.json.
    ASSERT_EQ(save_raw("b", "2026%2D09%2D29"), "json: null");
    EXPECT_EQ(read_text(workspace()), "b");
    EXPECT_EQ(backups(), std::vector<std::string>{"invoices-2026-09-29.json"});
}

TEST_F(Storage, WriteErrorsNameTheirFile) {
    write_text(tmp / "blocker", "a file where the data folder must go");
    // The parent of the data folder is now a regular file, so the folder cannot be created.
    data = tmp / "blocker" / "data";
    EXPECT_TRUE(save("x", "d").starts_with("error: Could not create " + data.string() + ": "));

    data = tmp / "data";
    fs::create_directories(workspace() / "inside");   // rename over a non-empty folder fails
    // The sentence names the workspace, not the temporary that was being renamed.
    EXPECT_EQ(save("x", "2026-01-01"), "error: Could not write " + workspace().string() + ": Is a directory.");
    // The temporary written before the failed rename is removed again.
    for (const auto& entry : fs::directory_iterator(data))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

// Every file operation of a save fails in turn, once and from then on, with each disk error.
// A save is never answered as done unless the new text is in place, and a failure up to the
// rename leaves invoices.json byte-identical.
TEST_F(Storage, DiskFaultAtEveryOperation) {
    const std::string old_text = "{\"version\":2,\"old\":true}", new_text = "{\"version\":2,\"new\":true}";
    // Starts with a workspace and no backups, so each save also goes through the steps of the
    // day's copy.
    const auto reset_folder = [&] {
        fs::remove_all(data);
        write_text(workspace(), old_text);
    };
    reset_folder();
    seam::reset();
    ASSERT_EQ(save(new_text, "2026-09-28"), "json: null");
    // vault check, sealed data check (data listing, log), folder, copy (examine copy, examine
    // file, folder, read, write), write, flush, rename, flush folder
    ASSERT_EQ(seam::count(), 13u);
    const std::uint64_t rename_at = 12;
    for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        for (int err : {EIO, ENOSPC, EACCES, EROFS}) {
            for (std::uint64_t at = 1; at <= 13; ++at) {
                SCOPED_TRACE("operation " + std::to_string(at) + " errno " + std::to_string(err) +
                             (fault == seam::Fault::fail_once ? " once" : " onward"));
                reset_folder();
                seam::reset({at, fault, err});
                const std::string answer = save(new_text, "2026-09-28");
                // Disarmed before reading back, so a lasting fault cannot reach the checks.
                seam::reset();
                const std::string now = read_text(workspace());
                if (answer == "json: null") {
                    EXPECT_EQ(now, new_text);
                } else {
                    EXPECT_TRUE(answer.starts_with("error: ")) << answer;
                    // At 13 the rename is done and flushing the folder fails: the answer is an
                    // error although the new text may be in place, so the content is left
                    // unchecked.
                    if (at <= rename_at) {
                        EXPECT_EQ(now, old_text);
                    }
                }
                // Only the steps of the day's copy may fail once without failing the save.
                if (fault == seam::Fault::fail_onward || at < 5 || at > 9) {
                    EXPECT_NE(answer, "json: null");
                }
            }
        }
    }
}

// The process is killed before each operation of a save: invoices.json then holds the old text
// or the new one, whole.
TEST_F(Storage, KillAtEveryOperation) {
    // Different letters and lengths, so a cut or mixed file equals neither text.
    const std::string old_text(200000, 'o'), new_text(300000, 'n');
    for (std::uint64_t at = 1; at <= 13; ++at) {
        SCOPED_TRACE("kill before operation " + std::to_string(at));
        fs::remove_all(data);
        write_text(workspace(), old_text);
        // The kill takes the whole process, so the save runs in a child and the parent inspects
        // what is left. The seam is armed in the child's own memory and stays unarmed in the
        // parent.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            (void)save_data_in(data, new_text, "2026-09-28");
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Proves that the kill struck. A child that finished its save would leave through
        // _exit(0), for example if the save had fewer operations than `at`.
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string now = read_text(workspace());
        EXPECT_TRUE(now == old_text || now == new_text);
        const auto copy = data / "backups" / "invoices-2026-09-28.json";
        // An early kill leaves no copy, but one that exists under its final name must be whole.
        if (fs::exists(copy)) {
            EXPECT_EQ(read_text(copy), old_text);
        }
    }
}

}  // namespace
}  // namespace tarnwick::main
