/*
 * Runs install_extras against a temporary folder and compares the whole folder tree afterwards
 * with the tree each package should give. The tests build small zips in memory, install them
 * through the fixture's install(), which turns success or failure into one string, and read the
 * result back with tree_of() and leftovers(). The file seam, a process-wide counter of file
 * operations, drives the failure tests: a clean run is counted first, then the same install is
 * repeated with a fault armed at each counted operation. Since that seam is shared, it has to be
 * reset before every count and after every armed fault.
 */
#include "extras/extras_install.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <thread>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"
#include "transfer/zip_fixture.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::extras {
namespace {

using namespace tarnwick::testing;
using namespace tarnwick::testing::zips;
namespace seam = files::seam;
namespace fs = std::filesystem;
using Zip = std::vector<std::uint8_t>;
using Tree = std::map<std::string, std::string>;

// The name in each manifest is what install() reports back, so "installed Package A" or "installed
// Package B" tells which zip went in. Neither text may change without the trees below, which hold
// the same constants.
constexpr const char* manifest_a = R"({"format": "tarnwick-extras", "name": "Package A", "samples": ["samples/a.png"]})";
constexpr const char* manifest_b = R"({"format": "tarnwick-extras", "name": "Package B"})";

// Carries an entry for the folder samples/ itself, and a-only.txt, which package B lacks, so a
// file surviving a replacement shows up in the tree comparison.
Zip package_a() {
    return make_zip({{"extras.json", manifest_a}, {"samples/", ""}, {"samples/a.png", "\x89PNG a"}, {"a-only.txt", "A"}});
}
// Has no entries for samples/ or deep/er/, so the installer must create those folders from the
// file paths alone.
Zip package_b() {
    return make_zip({{"extras.json", manifest_b}, {"samples/b.png", "\x89PNG b"}, {"deep/er/b.txt", std::string(70000, 'b')}});
}
// What tree_of() must return after an install: relative file paths mapped to contents. Folders
// have no entry of their own, which is why samples/ from package_a() is absent here.
const Tree tree_a{{"a-only.txt", "A"}, {"extras.json", manifest_a}, {"samples/a.png", "\x89PNG a"}};
const Tree tree_b{{"deep/er/b.txt", std::string(70000, 'b')}, {"extras.json", manifest_b}, {"samples/b.png", "\x89PNG b"}};

Tree tree_of(const fs::path& folder) { return snapshot(folder); }

class ExtrasInstall : public ::testing::Test {
protected:
    // Creates the parent folder but not target, so every test starts with a place to install to
    // and no package in it.
    ExtrasInstall() { fs::create_directories(place); }
    // A failed ASSERT leaves a test early, possibly with a fault still armed; resetting here keeps
    // it from striking the next test.
    ~ExtrasInstall() override { seam::reset(); }

    // Folds both outcomes into one string, the error message or "installed " plus the package
    // name, so a table row or a thread can compare a single value. On success it also checks that
    // the status names the folder installed to.
    std::string install(const Zip& zip) {
        auto done = install_extras(target, zip);
        if (!done) return done.error().message;
        EXPECT_EQ(done->status["dir"], target.string());
        return "installed " + done->name;
    }
    // Nothing of an install lingers beside the package.
    std::vector<std::string> leftovers() {
        // Lists whatever lies in place besides the package folder itself; an empty list means that
        // no working folder was left after the install.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(place))
            if (entry.path().filename() != "extras") names.push_back(entry.path().filename().string());
        return names;
    }

    // Must stay declared before place and target: members are initialised in this order and both
    // paths are built from it.
    TempFolder tmp;
    fs::path place = tmp / "default";
    fs::path target = place / "extras";
};

TEST_F(ExtrasInstall, InstallsAndASecondInstallReplacesTheFirst) {
    EXPECT_EQ(install(package_a()), "installed Package A");
    EXPECT_EQ(tree_of(target), tree_a);
    // Calls install_extras directly because the status object is needed here, and install() gives
    // back only a string.
    auto done = install_extras(target, package_b());
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(json::dump_compact(done->status["manifest"]), json::dump_compact(Json::parse(manifest_b)));
    EXPECT_EQ(done->status["installed"], true);
    EXPECT_EQ(tree_of(target), tree_b) << "nothing of the first package is left";
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// The rows fix how the root is picked: extras.json at the top wins, otherwise the first entry in
// zip order that is an extras.json one folder down. In the third row two/extras.json comes before
// one/extras.json, so only two/ is installed, although one/x.txt is the first entry.
TEST_F(ExtrasInstall, TheRootDecidesWhatIsInstalled) {
    struct Row {
        const char* name;
        std::vector<Item> items;
        Tree want;
    };
    // pkgx/d.txt guards the prefix test: with pkg as the root, matching "pkg" without its
    // separator would let that file in too.
    const Row rows[] = {
        {"a folder root installs only what lies under it",
         {{"top.txt", "x"}, {"pkg/extras.json", manifest_b}, {"pkg/samples/b.png", "b"}, {"other/c.txt", "c"},
          {"pkgx/d.txt", "d"}},
         {{"extras.json", manifest_b}, {"samples/b.png", "b"}}},
        {"extras.json at the top wins over one in a folder",
         {{"pkg/extras.json", "{}"}, {"extras.json", manifest_b}, {"pkg/a.txt", "a"}},
         {{"extras.json", manifest_b}, {"pkg/a.txt", "a"}, {"pkg/extras.json", "{}"}}},
        {"the first folder with extras.json is the root",
         {{"one/x.txt", "1"}, {"two/extras.json", manifest_b}, {"one/extras.json", manifest_a}},
         {{"extras.json", manifest_b}}},
        {"backslashes of a zip made on Windows",
         {{"pkg\\extras.json", manifest_b}, {"pkg\\samples\\b.png", "b"}},
         {{"extras.json", manifest_b}, {"samples/b.png", "b"}}},
    };
    // The rows install over one another without clearing, so each tree comparison also proves that
    // the files of the row before are gone.
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(install(make_zip(r.items)), "installed Package B");
        EXPECT_EQ(tree_of(target), r.want);
    }
}

// Each hostile or broken package is refused with its sentence before anything is written: the
// installed package stays byte for byte, and nothing appears beside it.
TEST_F(ExtrasInstall, RefusedPackagesLeaveTheInstalledOneAsItWas) {
    // One million bytes of content for an entry whose declared size is then set to 10, so the
    // refusal has to come from what is unpacked, not from the header.
    const std::string zeros(1'000'000, '\0');
    std::vector<Item> many;
    many.push_back({"extras.json", manifest_b});
    // Together with extras.json this makes 100,001 entries, far above the limit of 20000 named in
    // the expected message.
    for (int i = 0; i < 100'000; ++i) many.push_back({"f" + std::to_string(i), ""});
    struct Row {
        const char* name;
        Zip zip;
        std::string want;
    };
    // Paths are judged against the chosen root, not the top of the zip: pkg/../evil.txt stays
    // inside the zip but leaves pkg/, so it is refused. Names are compared after normalising,
    // which makes ./extras.json a duplicate of extras.json.
    const Row rows[] = {
        {"not a zip", Zip{'P', 'K', 1, 2}, "This file is not a zip."},
        {"parent folder", make_zip({{"extras.json", manifest_b}, {"../evil.txt", "x"}}),
         "The zip has a file outside its folder, so it is not installed."},
        {"leaves the chosen root", make_zip({{"pkg/extras.json", manifest_b}, {"pkg/../evil.txt", "x"}}),
         "The zip has a file outside its folder, so it is not installed."},
        {"absolute", make_zip({{"extras.json", manifest_b}, {"/tmp/evil.txt", "x"}}),
         "The zip has a file outside its folder, so it is not installed."},
        {"parent through backslashes", make_zip({{"extras.json", manifest_b}, {"a\\..\\..\\evil.txt", "x"}}),
         "The zip has a file outside its folder, so it is not installed."},
        {"a drive", make_zip({{"extras.json", manifest_b}, {"C:/evil.txt", "x"}}),
         "The zip has a file outside its folder, so it is not installed."},
        {"a link", make_zip({{"extras.json", manifest_b}, {"samples", "/etc", true}}),
         "The zip file holds a link, which is not allowed: samples."},
        {"100,000 entries", make_zip(many), "The zip file has more than 20000 entries."},
        {"a size that lies", declare_size(make_zip({{"extras.json", zeros}}), 10),
         "The zip is damaged: The zip entry extras.json is larger than it declares."},
        {"an entry declaring almost 4 GiB", declare_size(make_zip({{"extras.json", manifest_b}}), 0xFFFFFF00u),
         "A file in the zip is too large."},
        {"two entries of one name", make_zip({{"extras.json", manifest_b}, {"./extras.json", manifest_a}}),
         "The zip file holds two entries named extras.json."},
        {"no extras.json", make_zip({{"samples/a.png", "a"}}),
         "This zip has no extras.json: it is not an Tarnwick extras package."},
        {"extras.json two folders deep", make_zip({{"a/b/extras.json", manifest_b}}),
         "This zip has no extras.json: it is not an Tarnwick extras package."},
        {"a folder named extras.json", make_zip({{"extras.json/", ""}, {"extras.json/x", "x"}}),
         "This zip has no extras.json: it is not an Tarnwick extras package."},
        {"extras.json is not JSON", make_zip({{"extras.json", "{format"}}), "extras.json in the zip is not valid."},
        {"extras.json of another program", make_zip({{"extras.json", R"({"format": "tarnwick-templates"})"}}),
         "extras.json in the zip is not from Tarnwick."},
    };
    // Installed once, before the loop: as no row may change anything, the same package A must
    // still be there after the last one.
    ASSERT_EQ(install(package_a()), "installed Package A");
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(install(r.zip), r.want);
        EXPECT_EQ(tree_of(target), tree_a);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
        // A file one level above target would land in place, where leftovers() sees it; this looks
        // one level higher still.
        EXPECT_FALSE(fs::exists(tmp / "evil.txt"));
    }
}

// Only the last folder of the target may be created. With its parent missing the install is
// refused, and the parent must not appear as a side effect.
TEST_F(ExtrasInstall, NoPlaceWhenTheDefaultFolderIsGone) {
    const fs::path nowhere = tmp / "gone" / "extras";
    auto done = install_extras(nowhere, package_b());
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, "No place for the extras.");
    EXPECT_FALSE(fs::exists(tmp / "gone"));
}

TEST_F(ExtrasInstall, LeftoversOfAStoppedInstallAreCleared) {
    // Plants both working folders an interrupted install can leave. The first install then runs
    // with no package in place and the second replaces one, so the stale files must not get in the
    // way of either or end up in the package.
    write_text(place / "extras.installing" / "stale.txt", "stale");
    write_text(place / "extras.old" / "stale.txt", "stale");
    ASSERT_EQ(install(package_a()), "installed Package A");
    ASSERT_EQ(install(package_b()), "installed Package B");
    EXPECT_EQ(tree_of(target), tree_b);
    EXPECT_EQ(leftovers(), std::vector<std::string>());
}

// A failure at any file operation of an install, once or from then on, answers a sentence and
// leaves the old package, or succeeds with the new one: never a mix, never none.
TEST_F(ExtrasInstall, AFailureAtEveryStepLeavesTheOldPackageOrTheNewOne) {
    const Zip b = package_b();
    ASSERT_EQ(install(package_a()), "installed Package A");
    // Counts the operations of replacing A by B, the same transition the loop repeats, so
    // operation numbers 1 to steps cover that install from start to end.
    seam::reset();
    ASSERT_EQ(install(b), "installed Package B");
    const std::uint64_t steps = seam::count();
    struct Fault {
        seam::Fault fault;
        int err;
    };
    // The three faults are a single I/O error, a disk that stays full from that point on, and a
    // single EINVAL, which also has to lead to the fallback checked after the loop.
    for (const Fault f : {Fault{seam::Fault::fail_once, EIO}, Fault{seam::Fault::fail_onward, ENOSPC},
                          Fault{seam::Fault::fail_once, EINVAL}}) {
        int installed_b = 0;
        for (std::uint64_t at = 1; at <= steps; ++at) {
            SCOPED_TRACE("operation " + std::to_string(at) + ", errno " + std::to_string(f.err));
            seam::reset();
            // The round before may have ended with B installed, so A is put back with no fault
            // armed before the next one is set.
            ASSERT_EQ(install(package_a()), "installed Package A");
            seam::reset({at, f.fault, f.err});
            const std::string got = install(b);
            // Disarmed before the tree is read, so a fault that has not struck yet or keeps
            // striking cannot disturb the check itself.
            seam::reset();
            if (got == "installed Package B") {
                ++installed_b;
                EXPECT_EQ(tree_of(target), tree_b);
            } else {
                EXPECT_TRUE(got.starts_with("Could not ") || got == "No place for the extras.") << got;
                EXPECT_EQ(tree_of(target), tree_a);
            }
        }
        // Clearing leftovers and the last flush may fail without harm; the swap itself may not.
        EXPECT_LT(installed_b, static_cast<int>(steps));
        if (f.err == EINVAL) {
            EXPECT_GT(installed_b, 0) << "a file system that cannot swap takes the two-rename way";
        }
    }
}

// The process ends at each file operation of an install: what is left is the old package or the
// new one, and the next install clears whatever the stopped one left behind.
TEST_F(ExtrasInstall, StoppedAtEveryStepLeavesTheOldPackageOrTheNewOne) {
    // Both zips are built before the first fork, so the child has nothing to do but install.
    const Zip a = package_a(), b = package_b();
    ASSERT_EQ(install(a), "installed Package A");
    seam::reset();
    ASSERT_EQ(install(b), "installed Package B");
    const std::uint64_t steps = seam::count();
    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("stopped at operation " + std::to_string(at));
        seam::reset();
        ASSERT_EQ(install(a), "installed Package A");
        // The fault is armed in the child's own copy of the memory, so the parent's seam stays
        // unarmed and its later installs run undisturbed.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // If the kill never fires, the child leaves through _exit: it must not return into
        // GoogleTest or run the fixture's destructors, which belong to the parent.
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            (void)install_extras(target, b);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Only an end by signal proves that the fault struck; a normal exit would mean the install
        // used fewer operations than were counted.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the install ran past operation " << at;
        // Read before the next install, which would repair the state. Working folders may still
        // lie beside the package here, so leftovers() is checked only after that install.
        const Tree left = tree_of(target);
        EXPECT_TRUE(left == tree_a || left == tree_b);
        seam::reset();
        ASSERT_EQ(install(a), "installed Package A");
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

// Two installs started together run one after the other: the package is one of them, whole.
TEST_F(ExtrasInstall, TwoInstallsAtOnceNeverMix) {
    const Zip a = package_a(), b = package_b();
    // The first round starts with no package and the later ones replace the package of the round
    // before, so both situations are raced.
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Each thread writes its own string, and both are read only after the joins, so the test
        // needs no lock.
        std::string got_a, got_b;
        std::thread first([&] { got_a = install(a); });
        std::thread second([&] { got_b = install(b); });
        first.join();
        second.join();
        // Both calls must succeed, the later one waiting rather than being turned away. Which of
        // them ends last is open, so either tree is accepted.
        EXPECT_EQ(got_a, "installed Package A");
        EXPECT_EQ(got_b, "installed Package B");
        const Tree left = tree_of(target);
        EXPECT_TRUE(left == tree_a || left == tree_b);
        EXPECT_EQ(leftovers(), std::vector<std::string>());
    }
}

}  // namespace
}  // namespace tarnwick::extras
