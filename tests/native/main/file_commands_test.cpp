/*
 * Checks how names sent by the page become file names, and how the commands that save a PDF,
 * export a file, show a folder or open a mail link behave. A name is cleaned before it is joined
 * to a folder under data, so safe_file_name is tested by itself first and the commands then repeat
 * its results on disk. Requests to the desktop are recorded in os.requests, and os.failure makes
 * them fail. The list keeps growing within a test, so loops that count requests clear it before
 * each call.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "command_harness.hpp"
#include "main/file_commands.hpp"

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

// The steps have an order: control and forbidden characters become blanks, white space is trimmed
// from the ends, then dots are stripped, and no second trim follows. So ../../etc/passwd turns
// into ".. .. etc passwd" and, with its leading dots gone, into " .. etc passwd", whose first
// blank stays. A result of nothing but dots and blanks gives way to Invoice.pdf.
TEST(SafeFileName, Cases) {
    struct Row {
        const char* name;
        std::string in, want;
    };
    const Row rows[] = {
        {"plain name", "March.pdf", "March.pdf"},
        {"slash and colon become blanks", "INV 2026/09 10:30.pdf", "INV 2026 09 10 30.pdf"},
        {"all nine forbidden characters", "a\\b/c:d*e?f\"g<h>i|j", "a b c d e f g h i j"},
        {"folders cannot be named", "../../etc/passwd", " .. etc passwd"},
        {"blank and extension only", " .pdf", "pdf"},
        {"only dots and blanks", ". . .", "Invoice.pdf"},
        {"empty", "", "Invoice.pdf"},
        {"dot dot", "..", "Invoice.pdf"},
        {"white space uncovered by dots stays", "a . ", "a "},
        {"leading dots removed after trimming", "  ..hidden.pdf", "hidden.pdf"},
        {"control characters become blanks", "a\x01" "b\x7F" "c\tX", "a b c X"},
        {"C1 controls become blanks", "a\xC2\x85" "b\xC2\x9F" "c", "a b c"},
        {"letters of any script stay", "Rechnung \xC3\x9F\xE2\x82\xAC \xD0\x96.pdf", "Rechnung \xC3\x9F\xE2\x82\xAC \xD0\x96.pdf"},
        {"no-break space is white space", "\xC2\xA0name\xC2\xA0", "name"},
        // Blanks alone are no name a user could find again.
        {"only white space after the dots", ". .", "Invoice.pdf"},
        {"only dots and blanks, inner dot kept", ". . .", "Invoice.pdf"},
        {"dots between several kinds of space", ". . \xE3\x80\x80 . .", "Invoice.pdf"},
        {"only controls", "\x01\x02", "Invoice.pdf"},
        {"only forbidden characters", "///", "Invoice.pdf"},
        {"a long name is cut to what the file system takes", std::string(300, 'n'),
         std::string(max_file_name_bytes, 'n')},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(safe_file_name(r.in), r.want);
    }
}

// The text is compared with case and blanks as they are. A near miss goes to Invoices without an
// error, so the page chooses between two folders rather than naming one.
TEST(PdfFolderName, OnlyExactDocuments) {
    EXPECT_EQ(pdf_folder_name(std::string("Documents")), "Documents");
    EXPECT_EQ(pdf_folder_name(std::string("documents")), "Invoices");
    EXPECT_EQ(pdf_folder_name(std::string("Documents ")), "Invoices");
    EXPECT_EQ(pdf_folder_name(std::nullopt), "Invoices");
}

class FileCommands : public CommandHarness {
protected:
    std::string save_pdf(const std::string& filename, std::string bytes, Json folder = nullptr) {
        Json args{{"filename", filename}, {"bytes", Json::array()}, {"folder", folder}};
        // unsigned char keeps a byte above 127 positive; as a signed char it would reach the
        // command as a negative number, which is no u8.
        for (unsigned char b : bytes) args["bytes"].push_back(b);
        return run("save_pdf", Payload::of_json(args));
    }
};

TEST_F(FileCommands, SavePdfWritesTheCleanedName) {
    // The slash and the colon each become a blank, and the blank after the colon stays, so two
    // stand before Acme: runs of blanks are not merged.
    EXPECT_EQ(save_pdf("INV/7: Acme.pdf", "%PDF-1"), "json: \"INV 7  Acme.pdf\"");
    EXPECT_EQ(read_text(data / "Invoices" / "INV 7  Acme.pdf"), "%PDF-1");
    EXPECT_EQ(save_pdf("Letter.pdf", "%PDF-2", "Documents"), "json: \"Letter.pdf\"");
    EXPECT_EQ(read_text(data / "Documents" / "Letter.pdf"), "%PDF-2");
    EXPECT_EQ(save_pdf("Letter.pdf", "%PDF-3", "documents"), "json: \"Letter.pdf\"");
    EXPECT_EQ(read_text(data / "Invoices" / "Letter.pdf"), "%PDF-3");
    // The same name again replaces the file without a question, and leaves no temporary file.
    EXPECT_EQ(save_pdf("Letter.pdf", "%PDF-4", "Documents"), "json: \"Letter.pdf\"");
    EXPECT_EQ(read_text(data / "Documents" / "Letter.pdf"), "%PDF-4");
    EXPECT_FALSE(fs::exists(data / "Documents" / "Letter.pdf.tmp"));
    EXPECT_TRUE(os.requests.empty());
}

TEST_F(FileCommands, SavePdfArgumentErrors) {
    EXPECT_EQ(run("save_pdf", R"({"filename":"a.pdf","bytes":[1,300]})"),
              "error: invalid args `bytes` for command `save_pdf`: invalid value: integer `300`, expected u8");
    EXPECT_EQ(run("save_pdf", R"({"bytes":[1]})"),
              "error: invalid args `filename` for command `save_pdf`: command save_pdf missing required key filename");
    EXPECT_EQ(run("save_pdf", R"({"filename":"a.pdf","bytes":[1],"folder":3})"),
              "error: invalid args `folder` for command `save_pdf`: invalid type: integer `3`, expected a string");
    EXPECT_EQ(run("save_pdf", R"({"filename":"a.pdf","bytes":[1]})"), "json: \"a.pdf\"");   // folder may be missing
    EXPECT_FALSE(fs::exists(data / "Invoices" / "a.pdf.tmp"));
}

// A failed rewrite of a PDF keeps the earlier file whole.
TEST_F(FileCommands, SavePdfDiskFaultKeepsTheOldFile) {
    const fs::path pdf = data / "Invoices" / "INV-1.pdf";
    // Operation 1 looks for vault.json (a protected folder needs a signed-in person); the save
    // itself starts at 2.
    for (std::uint64_t at = 2; at <= 5; ++at) {
        SCOPED_TRACE("operation " + std::to_string(at));
        // Written before the faults are armed, so this write is not hit by them and every round
        // starts from a whole old file. It also creates the Invoices folder.
        write_text(pdf, "old pdf");
        seam::reset({at, seam::Fault::fail_onward, ENOSPC});
        const std::string answer = save_pdf("INV-1.pdf", "new pdf");
        seam::reset();
        // The folder exists already, yet the save still goes through its creation, and that is
        // operation 2; the errors of the later operations name the file. A new file operation
        // ahead of these would shift the numbers and the loop's range.
        if (at == 2)
            EXPECT_EQ(answer, "error: Could not create " + pdf.parent_path().string() + ": No space left on device.");
        else
            EXPECT_EQ(answer, "error: Could not write " + pdf.string() + ": No space left on device.");
        EXPECT_EQ(read_text(pdf), "old pdf");
    }
}

// A PDF for a client with a long Cyrillic name failed with "File name too long." (D35).
TEST_F(FileCommands, LongNamesAreCutOnACharacterBoundaryBeforeTheExtension) {
    std::string cyrillic;
    for (int i = 0; i < 150; ++i) cyrillic += "\xD0\x96";   // 300 bytes of "Ж"
    struct Row {
        const char* name;
        std::string filename;
        std::string want;
    };
    const std::string at_limit = std::string(max_file_name_bytes - 4, 'a') + ".pdf";
    // The limit counts bytes, not letters, and the extension is kept: 10 bytes of "Invoice 7 " +
    // 236 + 4 for .pdf = 250. One more two-byte letter would make 252, so these numbers hold for a
    // limit of 250 or 251 and have to move with any other. In the last row 300 bytes follow the
    // dot, too many for an extension, so the cut falls at the end: 2 + 248.
    const Row rows[] = {
        {"a name at the limit stays whole", at_limit, at_limit},
        {"two-byte letters cut before the extension", "Invoice 7 " + cyrillic + ".pdf",
         "Invoice 7 " + cyrillic.substr(0, 236) + ".pdf"},
        {"an odd cut moves back to the letter's start", "I " + cyrillic + ".pdf", "I " + cyrillic.substr(0, 244) + ".pdf"},
        {"no extension: the name itself is cut", cyrillic, cyrillic.substr(0, 250)},
        {"an extension too long to be one is cut as name", "a." + cyrillic, "a." + cyrillic.substr(0, 248)},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(safe_file_name(r.filename), r.want);
        EXPECT_LE(r.want.size(), max_file_name_bytes);
        // Saving for real shows that the file system takes the cut name, which comparing strings
        // alone cannot.
        EXPECT_EQ(save_pdf(r.filename, "%PDF"), "json: \"" + r.want + "\"");
        EXPECT_EQ(read_text(data / "Invoices" / r.want), "%PDF");
    }
}

TEST_F(FileCommands, ShowPdfAndDataFolderAskTheDesktop) {
    EXPECT_EQ(run("show_pdf", R"({"filename":"never/saved.pdf","folder":null})"), "json: null");
    EXPECT_FALSE(fs::exists(data));   // showing creates nothing
    EXPECT_EQ(run("show_data_folder"), "json: null");
    EXPECT_TRUE(fs::is_directory(data));
    ASSERT_EQ(os.requests.size(), 2u);
    EXPECT_EQ(os.requests[0].what, "reveal-select");
    // The name is cleaned as in a save, so the request points to the file that a save of the same
    // name would have written.
    EXPECT_EQ(os.requests[0].target, (data / "Invoices" / "never saved.pdf").string());
    EXPECT_EQ(os.requests[1].what, "reveal-open");
    EXPECT_EQ(os.requests[1].target, data.string());

    os.failure = "No such file or directory.";
    EXPECT_EQ(run("show_pdf", R"({"filename":"a.pdf"})"), "error: No such file or directory.");
    EXPECT_EQ(run("show_data_folder"), "error: No such file or directory.");
}

TEST_F(FileCommands, ExportFile) {
    struct Row {
        const char* name;
        std::optional<std::string> header;
        std::string want_name;
    };
    // Percent signs are decoded before the name is cleaned: ..%2F..%2Fescape.zip is first
    // ../../escape.zip and then " .. escape.zip". The other way round, the slashes would come back
    // after the cleaning.
    const Row rows[] = {
        {"no header gives the default name", std::nullopt, "Template.zip"},
        {"percent-encoded name", "Modern%20Blue.zip", "Modern Blue.zip"},
        {"a byte above 126 refuses the header", "Caf\xC3\xA9.zip", "Template.zip"},
        {"folders in the name are cut", "..%2F..%2Fescape.zip", " .. escape.zip"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Headers headers;
        if (r.header) headers.add("x-file-name", *r.header);
        os.requests.clear();
        EXPECT_EQ(run_raw("export_file", "PK-bytes", headers), "json: \"" + r.want_name + "\"");
        EXPECT_EQ(read_text(data / "Templates" / r.want_name), "PK-bytes");
        ASSERT_EQ(os.requests.size(), 1u);
        EXPECT_EQ(os.requests[0].target, (data / "Templates" / r.want_name).string());
    }
    // The file is written even when the file manager cannot be started.
    os.failure = "No such file or directory.";
    EXPECT_EQ(run_raw("export_file", "again"), "json: \"Template.zip\"");
    EXPECT_EQ(read_text(data / "Templates" / "Template.zip"), "again");
}

TEST_F(FileCommands, ExportFileWithJsonWritesNothing) {
    EXPECT_EQ(run("export_file", R"({"bytes":[1,2]})"), "error: Expected file contents.");
    // The body is refused before even the data folder is made.
    EXPECT_FALSE(fs::exists(data));
    EXPECT_TRUE(os.requests.empty());
}

TEST_F(FileCommands, OpenMail) {
    const std::string control = "error: The mail link contains a control character, so it was not opened.";
    struct Row {
        const char* name;
        // A std::string built with an explicit length carries the NUL inside; made from a plain
        // literal it would end there, and the row would test an ordinary link.
        std::string url;
        std::string want;
        bool started;
    };
    // The scheme must match exactly, in lower case and at the very start, and a control character
    // is refused inside the link as well as at its end. Letters outside ASCII pass, though their
    // UTF-8 bytes lie above 127.
    const Row rows[] = {
        {"mail link", "mailto:ann@example.com?subject=Invoice%201", "json: null", true},
        {"scheme alone", "mailto:", "json: null", true},
        {"capital scheme", "MAILTO:ann@example.com", "error: Only mailto: links can be opened.", false},
        {"web address", "https://example.com", "error: Only mailto: links can be opened.", false},
        {"too short", "mailto", "error: Only mailto: links can be opened.", false},
        {"leading blank", " mailto:a@b", "error: Only mailto: links can be opened.", false},
        {"option-like text", "--help", "error: Only mailto: links can be opened.", false},
        // A NUL cut the link the handler got, and the command answered success.
        {"NUL inside", std::string("mailto:ann@example.com\0?subject=x", 34), control, false},
        {"line break", "mailto:ann@example.com\r\nBcc: eve@example.com", control, false},
        {"tab", "mailto:ann@example.com\t", control, false},
        {"delete character", "mailto:ann@example.com\x7F", control, false},
        {"letters of any script stay", "mailto:\xD0\xB0\xD0\xBD\xD0\xBD\xD0\xB0@example.com", "json: null", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        os.requests.clear();
        EXPECT_EQ(run("open_mail", Payload::of_json(Json{{"url", r.url}})), r.want);
        ASSERT_EQ(os.requests.size(), r.started ? 1u : 0u);
        if (r.started) {
            // The link is handed on unchanged, neither cleaned nor encoded.
            EXPECT_EQ(os.requests[0].target, r.url);
        }
    }
    os.failure = "No such file or directory.";
    EXPECT_EQ(run("open_mail", R"({"url":"mailto:a@b"})"),
              "error: Could not open the mail app: No such file or directory.");
}

}  // namespace
}  // namespace tarnwick::main
