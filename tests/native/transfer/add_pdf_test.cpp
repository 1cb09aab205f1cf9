// add_pdf: a PDF from a readable import goes into Invoices or Documents under a safe name, never
// over a file that is there.
#include <gtest/gtest.h>

#include "transfer/transfer_harness.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

// Sends the PDF as a raw body, with its name and folder in request headers, and gets the answer
// back as text starting with "json: " or "error: ".
class AddPdf : public TransferHarness {
protected:
    // An empty optional leaves its header out altogether, which is a different case from a header
    // with an empty value.
    std::string add(const std::optional<std::string>& name, const std::optional<std::string>& folder,
                    const std::string& body = "%PDF-1.7") {
        Headers headers;
        if (name) headers.add("x-file-name", *name);
        if (folder) headers.add("x-folder", *folder);
        return run_raw("add_pdf", body, std::move(headers));
    }
};

TEST_F(AddPdf, NamesAndFolders) {
    struct Row { const char* name; std::optional<std::string> file, folder; std::string want, path; };
    // The rows share one data folder, so their order matters: the dots and blanks row creates
    // Invoices/Invoice.pdf, and the row without a name then falls back to the same name and gets
    // false.
    const Row rows[] = {
        {"capital extension kept", "Report.PDF", std::nullopt, "json: true", "Invoices/Report.PDF"},
        {"Documents exactly", "Offer.pdf", "Documents", "json: true", "Documents/Offer.pdf"},
        {"documents in small letters is Invoices", "Small.pdf", "documents", "json: true", "Invoices/Small.pdf"},
        {"percent-encoded", "Rechnung%20%C3%84.pdf", std::nullopt, "json: true", "Invoices/Rechnung Ä.pdf"},
        {"separators become blanks", "a/b\\c.pdf", std::nullopt, "json: true", "Invoices/a b c.pdf"},
        {"only dots and blanks", " . . ", std::nullopt, "json: true", "Invoices/Invoice.pdf"},
        {"no name", std::nullopt, std::nullopt, "json: false", "Invoices/Invoice.pdf"},
        {"not a PDF", "report.pdf.txt", std::nullopt, "error: Only PDFs are added to the Invoices folder.", ""},
        {"not a PDF in Documents", "notes", "Documents", "error: Only PDFs are added to the Documents folder.", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The body carries the row's name, so a file's content shows which row wrote it.
        EXPECT_EQ(add(r.file, r.folder, std::string("%PDF ") + r.name), r.want);
        if (r.want == "json: true") {
            EXPECT_EQ(read_text(data / r.path), std::string("%PDF ") + r.name);
        }
    }
    EXPECT_EQ(read_text(data / "Invoices" / "Invoice.pdf"), "%PDF only dots and blanks");
}

TEST_F(AddPdf, NeverReplacesAFile) {
    ASSERT_EQ(add("A-1.pdf", std::nullopt, "%PDF first"), "json: true");
    EXPECT_EQ(add("A-1.pdf", std::nullopt, "%PDF second"), "json: false");
    EXPECT_EQ(read_text(data / "Invoices" / "A-1.pdf"), "%PDF first");
    // A folder with the wanted name counts as taken too.
    fs::create_directories(data / "Invoices" / "Folder.pdf");
    EXPECT_EQ(add("Folder.pdf", std::nullopt), "json: false");
    // A JSON payload is refused before anything is stored. It has no name header, so a file
    // written by mistake would be expected at Invoices/Invoice.pdf.
    EXPECT_EQ(run("add_pdf", R"({"x": 1})"), "error: Expected file contents.");
    EXPECT_FALSE(fs::exists(data / "Invoices" / "Invoice.pdf"));
    // Nothing under a temporary name is left beside it.
    for (const auto& entry : fs::directory_iterator(data / "Invoices"))
        EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
}

TEST_F(AddPdf, NeedsAnAdminInAProtectedFolder) {
    // The same call is made locked, as Ed, who is no admin, and as Ann, who is. The last answer
    // also shows that the two refusals stored nothing, because a file already named A.pdf would
    // turn it into false.
    TestVault made = make_test_vault(data);
    EXPECT_EQ(add("A.pdf", std::nullopt), "error: locked: sign in first.");
    sign_in(data, made.id_of(1), "ed-password");
    EXPECT_EQ(add("A.pdf", std::nullopt), "error: Only an admin can do that.");
    sign_in(data, made.id_of(0), "ann-password");
    EXPECT_EQ(add("A.pdf", std::nullopt), "json: true");
}

}  // namespace
}  // namespace tarnwick::main
