/*
 * Runs vault_exists on a fresh data folder per row, after arranging its contents or planning a
 * fault in the file layer, and compares the answer. What vault.json contains, or whether it is a
 * regular file, must not matter.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"
#include "vault/folder_state.hpp"

namespace tarnwick::vault {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_text;

// Protection fails closed: only a certain "no vault.json" makes a folder plain.
TEST(VaultExists, FailsClosed) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> arrange;
        files::seam::Plan plan;
        bool want;
    };
    // A dangling link counts as present, so the check must look at the link itself: following it
    // would report nothing there. In the two fault rows the folder is really empty, so `true` can
    // come from the error alone.
    const Row rows[] = {
        {"no vault.json", [](const fs::path&) {}, {}, false},
        {"data folder missing", [](const fs::path& d) { fs::remove(d); }, {}, false},
        {"plain folder with invoices.json", [](const fs::path& d) { write_text(d / "invoices.json", "{}"); }, {}, false},
        {"a vault.json file", [](const fs::path& d) { write_text(d / "vault.json", "{}"); }, {}, true},
        {"an empty vault.json", [](const fs::path& d) { write_text(d / "vault.json", ""); }, {}, true},
        {"vault.json is a folder", [](const fs::path& d) { fs::create_directory(d / "vault.json"); }, {}, true},
        {"vault.json is a dangling link", [](const fs::path& d) { fs::create_symlink(d / "gone", d / "vault.json"); }, {}, true},
        {"examining fails with EIO", [](const fs::path&) {}, {1, files::seam::Fault::fail_once, EIO}, true},
        {"examining fails with EACCES", [](const fs::path&) {}, {1, files::seam::Fault::fail_once, EACCES}, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder tmp;
        const fs::path data = tmp / "data";
        fs::create_directory(data);
        r.arrange(data);
        files::seam::reset(r.plan);
        EXPECT_EQ(vault_exists(data), r.want);
        // EXPECT above does not leave the loop body, so the plan is cleared even after a failed
        // row and cannot leak into the next one.
        files::seam::reset();
    }
}

}  // namespace
}  // namespace tarnwick::vault
