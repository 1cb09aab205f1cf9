/*
 * Checks how the data folder is found: the text of a data-location.txt becomes a path, the file
 * beside the executable is asked before the one in the default folder, and without a usable file
 * the default folder itself is taken. That default is the executable's folder if a probe file can
 * be written there, otherwise Documents/Tarnwick under the profile. The tests use temporary
 * folders and a made-up environment. One of them also changes the current folder and sets a file
 * fault, which the whole process shares, so it has to undo both.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cerrno>
#include <map>

#include "main/data_folder.hpp"
#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::main {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_text;

// The lambda keeps its own copy of the map, so it stays valid after this function returns. A
// variable not in the map counts as unset, whatever the real environment holds.
EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars](const char* name) -> std::optional<std::string> {
        auto it = vars.find(name);
        if (it == vars.end()) return std::nullopt;
        return it->second;
    };
}

TEST(LocationText, Cases) {
    struct Row {
        const char* name;
        std::string text;
        std::optional<std::string> want;
    };
    // White space is trimmed first, then quotes, and then nothing more. So blanks around quotes go
    // while blanks inside stay, and a quoted pair of blanks is still a path of two blanks. Three
    // quotes leave nothing and give no location. Only the ends are trimmed, so a line break in the
    // middle remains part of the path.
    const Row rows[] = {
        {"plain path", "/srv/books", "/srv/books"},
        {"quotes, spaces and a line end", "  \"/srv/my books\"  \r\n", "/srv/my books"},
        {"every leading and trailing quote", "\"\"\"/srv/x\"\"", "/srv/x"},
        {"nothing trimmed after the quotes", "\" /srv/x \"", " /srv/x "},
        {"Unicode white space trimmed", "\xE2\x80\x83/srv/x\xC2\xA0\n", "/srv/x"},
        {"relative path stays relative", "books\n", "books"},
        {"no variables expanded", "$HOME/books", "$HOME/books"},
        {"two lines stay one path", "/a\n/b\n", "/a\n/b"},
        {"only spaces", "  \n\t ", std::nullopt},
        {"only quotes", "\"\"\"", std::nullopt},
        {"blanks inside the quotes are kept", " \"  \" ", "  "},
        {"empty", "", std::nullopt},
        {"not UTF-8", "/srv/b\xFFoks", std::nullopt},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto got = location_from_text(r.text);
        // Compared as strings, because two fs::path values can be equal though their text differs,
        // for instance by a doubled separator.
        EXPECT_EQ(got ? std::optional<std::string>(got->string()) : std::nullopt, r.want);
    }
}

TEST(DataFolder, CandidatesInOrder) {
    struct Row {
        const char* name;
        std::optional<std::string> beside_exe, in_default;
        std::string want;   // "exe:", "default:" or a path
    };
    // A file that gives no location is passed over like a missing one, and the search goes on to
    // the next place.
    const Row rows[] = {
        {"no file: the default folder", std::nullopt, std::nullopt, "default"},
        {"beside the executable wins", "/data/one", "/data/two", "/data/one"},
        {"default folder's file when none beside", std::nullopt, "/data/two", "/data/two"},
        {"empty file beside falls through", "  \n", "/data/two", "/data/two"},
        {"only quotes beside falls through", "\"\"", "/data/two", "/data/two"},
        {"invalid UTF-8 beside falls through", "/d\xFF", "/data/two", "/data/two"},
        {"both empty: the default folder", "", "\"\"", "default"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder exe, def;
        // An empty string still writes a file, an empty one, which is a different case from
        // writing none.
        if (r.beside_exe) write_text(exe / "data-location.txt", *r.beside_exe);
        if (r.in_default) write_text(def / "data-location.txt", *r.in_default);
        // "default" stands for this row's temporary folder, whose path is not known when the table
        // is written.
        const fs::path want = r.want == "default" ? def.path() : fs::path(r.want);
        EXPECT_EQ(data_folder_in(exe.path(), def.path()), want);
    }
}

// An edited data-location.txt counts at the next call, without a restart.
TEST(DataFolder, ReadAgainForEveryCall) {
    // All calls use the same two folders, so an answer remembered from the first one would fail
    // the second.
    TempFolder exe, def;
    EXPECT_EQ(data_folder_in(exe.path(), def.path()), def.path());
    write_text(exe / "data-location.txt", "/data/new");
    EXPECT_EQ(data_folder_in(exe.path(), def.path()), fs::path("/data/new"));
    // A file that cannot be read counts as absent.
    fs::remove(exe / "data-location.txt");
    // A folder with the file's name exists but cannot be read as a file. The real file has to be
    // removed first, because a folder cannot be created over it.
    fs::create_directory(exe / "data-location.txt");
    EXPECT_EQ(data_folder_in(exe.path(), def.path()), def.path());
}

// HOME is set but must not be used: no Documents folder may appear there when the executable's
// folder can be written to.
TEST(DefaultDataFolder, WritableExecutableFolderIsPortable) {
    TempFolder exe, home;
    EXPECT_EQ(choose_default_data_folder(exe.path(), env_of({{"HOME", home.path().string()}})), exe.path());
    EXPECT_FALSE(fs::exists(exe / ".tarnwick-write-test"));
    EXPECT_FALSE(fs::exists(home / "Documents"));
}

// The environment is empty, so a probe that failed on the old file would lead to a path under
// Documents and not to this folder.
TEST(DefaultDataFolder, ProbeFileIsRemovedEvenIfItExisted) {
    TempFolder exe;
    write_text(exe / ".tarnwick-write-test", "left over");
    EXPECT_EQ(choose_default_data_folder(exe.path(), env_of({})), exe.path());
    EXPECT_FALSE(fs::exists(exe / ".tarnwick-write-test"));
}

TEST(DefaultDataFolder, UnwritableExecutableFolderFallsBackToTheProfile) {
    struct Row {
        const char* name;
        bool user_profile, home;
        std::string want_under;   // "profile", "home" or "cwd"
    };
    const Row rows[] = {
        {"USERPROFILE first", true, true, "profile"},
        {"HOME without USERPROFILE", false, true, "home"},
        {"neither: relative to the current folder", false, false, "cwd"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder exe, profile, home, cwd;
        std::map<std::string, std::string> vars;
        if (r.user_profile) vars["USERPROFILE"] = profile.path().string();
        if (r.home) vars["HOME"] = home.path().string();
        // The last row gives a relative path, so the current folder is moved to a temporary one to
        // keep Documents out of the real one. It is moved back before that temporary folder is
        // removed.
        const fs::path previous = fs::current_path();
        fs::current_path(cwd.path());
        // Root can write anywhere, so the probe is made to fail through the file layer.
        files::seam::reset({1, files::seam::Fault::fail_once, EACCES});
        const fs::path got = choose_default_data_folder(exe.path(), env_of(vars));
        files::seam::reset();
        fs::current_path(previous);
        const fs::path base = r.want_under == "profile" ? profile.path() : r.want_under == "home" ? home.path() : fs::path(".");
        EXPECT_EQ(got, base / "Documents" / "Tarnwick");
        // The relative result was created under `cwd`, but the current folder has been put back
        // since, so `got` itself would now point elsewhere.
        const fs::path made = r.want_under == "cwd" ? cwd / "Documents" / "Tarnwick" : got;
        // The fallback folder is created as well as chosen.
        EXPECT_TRUE(fs::is_directory(made));
    }
}

// No fault is needed here: the probe fails by itself because the folder to write in does not
// exist.
TEST(DefaultDataFolder, MissingExecutableFolderFallsBack) {
    TempFolder home;
    const fs::path got = choose_default_data_folder(home / "no-such-folder", env_of({{"HOME", home.path().string()}}));
    EXPECT_EQ(got, home / "Documents" / "Tarnwick");
}

// A bare file name has no folder part, and an unknown executable has no path at all; both give "."
// and not an empty path.
TEST(ExeFolder, Cases) {
    EXPECT_EQ(folder_of_executable(fs::path("/opt/tarnwick/tarnwick")), fs::path("/opt/tarnwick"));
    EXPECT_EQ(folder_of_executable(fs::path("tarnwick")), fs::path("."));
    EXPECT_EQ(folder_of_executable(std::nullopt), fs::path("."));
    // Looks for this test program by name in its real folder, so the line has to follow if the
    // program is renamed.
    EXPECT_TRUE(fs::exists(exe_folder() / "native_main_tests"));
}

}  // namespace
}  // namespace tarnwick::main
