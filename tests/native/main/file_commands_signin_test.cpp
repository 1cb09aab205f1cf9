// The PDF and exported-file commands in a protected folder: they write into it or show what lies
// in it, so they need a signed-in person of that folder's vault; a plain folder needs nobody.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

class FileCommandsSignIn : public CommandHarness {
protected:
    FileCommandsSignIn() { forget(); }
    ~FileCommandsSignIn() override { forget(); }
    static void forget() { auto gone = lock_sign_in().take(); }

    struct Command {
        const char* name;
        std::function<std::string(FileCommandsSignIn&)> call;
        std::string done;      // the answer when allowed
        fs::path written;      // relative to the data folder; empty when nothing is written
        std::size_t desktop;   // requests to the file manager when allowed
    };
    std::vector<Command> commands() {
        return {
            {"save_pdf",
             [](FileCommandsSignIn& t) {
                 return t.run("save_pdf", R"({"filename":"INV-1.pdf","bytes":[37,80,68,70],"folder":null})");
             },
             "json: \"INV-1.pdf\"", "Invoices/INV-1.pdf", 0},
            {"show_pdf",
             [](FileCommandsSignIn& t) { return t.run("show_pdf", R"({"filename":"INV-1.pdf","folder":null})"); },
             "json: null", "", 1},
            {"export_file",
             [](FileCommandsSignIn& t) {
                 Headers headers;
                 headers.add("x-file-name", "Blue.zip");
                 return t.run_raw("export_file", "PK-bytes", headers);
             },
             "json: \"Blue.zip\"", "Templates/Blue.zip", 1},
        };
    }

    // Runs every command; each must answer `want` (or its own success answer when empty) and
    // leave files and desktop as allowed or untouched.
    void expect_each(bool allowed) {
        for (const Command& c : commands()) {
            SCOPED_TRACE(c.name);
            os.requests.clear();
            if (!c.written.empty()) fs::remove(data / c.written);
            EXPECT_EQ(c.call(*this), allowed ? c.done : "error: locked: sign in first.");
            if (!c.written.empty()) {
                EXPECT_EQ(fs::exists(data / c.written), allowed);
            }
            EXPECT_EQ(os.requests.size(), allowed ? c.desktop : 0u);
        }
    }
};

TEST_F(FileCommandsSignIn, PlainFolderNeedsNobody) { expect_each(true); }

TEST_F(FileCommandsSignIn, ProtectedFolderNeedsASignedInPerson) {
    TestVault made = make_test_vault(data);
    expect_each(false);
    EXPECT_FALSE(fs::exists(data / "Invoices"));
    EXPECT_FALSE(fs::exists(data / "Templates"));

    ASSERT_EQ(run("vault_unlock", Payload::of_json(Json{{"person", made.id_of(2)}, {"password", "vi-password"}}))
                  .substr(0, 5),
              "json:");
    expect_each(true);   // a viewer too: the files are the person's own output

    run("vault_lock", "{}");
    expect_each(false);
}

// An exported template carries library images out of the folder: an editor without the right
// to export data writes nothing, while the PDFs stay theirs to save.
TEST_F(FileCommandsSignIn, TemplateExportNeedsTheRightToExport) {
    TestVault made = make_test_vault(data);
    ASSERT_EQ(run("vault_unlock", Payload::of_json(Json{{"person", made.id_of(1)}, {"password", "ed-password"}}))
                  .substr(0, 5),
              "json:");
    Headers headers;
    headers.add("x-file-name", "Blue.zip");
    EXPECT_EQ(run_raw("export_file", "PK-bytes", headers), "error: You don't have the right to export data.");
    EXPECT_FALSE(fs::exists(data / "Templates"));
    EXPECT_EQ(run("save_pdf", R"({"filename":"INV-1.pdf","bytes":[37,80,68,70],"folder":null})"), "json: \"INV-1.pdf\"");
    run("vault_lock", "{}");
}

TEST_F(FileCommandsSignIn, PersonOfAnotherVaultCountsAsNobody) {
    TestVault other = make_test_vault(tmp / "other");
    auto state = vault::open_vault_keys(other.folder, other.id_of(0), "ann-password");
    ASSERT_TRUE(state) << state.error().message;
    lock_sign_in().store(std::move(*state));
    make_test_vault(data);
    expect_each(false);
}

// A folder whose vault.json cannot even be looked at counts as protected: nothing is written.
TEST_F(FileCommandsSignIn, UnexaminableVaultFileCountsAsProtected) {
    files::seam::reset({1, files::seam::Fault::fail_onward, EIO});
    expect_each(false);
    files::seam::reset();
}

}  // namespace
}  // namespace tarnwick::main
