// export_data through the command table: what each kind of export holds, for whom, under which
// name, and that a failed export leaves neither its zip nor its temporary file.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "transfer/data_export.hpp"
#include "transfer/transfer_harness.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

const std::vector<std::string> plain_pdf_entries = {"Invoices/2026/B-1.pdf", "Invoices/A-1.pdf", "Invoices/a.PDF",
                                                    "Documents/Offer.pdf"};

// Lists one level only. A missing folder gives an empty list, so a caller can check for "nothing
// left" whether or not Exports was ever created. The sort is needed because directory_iterator has
// no fixed order; it goes by bytes, so capitals come before small letters.
std::vector<std::string> files_below(const fs::path& folder) {
    std::vector<std::string> out;
    if (!fs::exists(folder)) return out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

// GoogleTest builds a new fixture for each test, so a test may change or delete the filled files
// without touching the next one.
class PlainExport : public TransferHarness {
protected:
    PlainExport() { fill_plain(data); }
};

TEST_F(PlainExport, WorkspaceHoldsTheStoredFilesInOrder) {
    // The first flag asks for PDFs, the second for backups. Without a fourth argument the stamp is
    // 2026-09-28-1430, as the file name in the answer shows.
    const std::string answer = export_data("workspace", true, true);
    ASSERT_EQ(answer, R"(json: "Tarnwick workspace 2026-09-28-1430.zip")");
    const ZipContent zip = zip_content(exported(answer));
    // The image's id isn't known in advance, so it is read from the stored library to build the
    // expected entry name.
    const std::string image = json::json_get_arr(Json::parse(read_text(data / "media" / "library.json")), "images")
                                  .at(0)["id"]
                                  .get<std::string>() + ".png";
    std::vector<std::string> want = {"tarnwick-export.json", "invoices.json",          "templates/tpl-1.zip",
                                     "media/" + image,       "media/library.json",     "backups/invoices-2026-09-01.json"};
    want.insert(want.end(), plain_pdf_entries.begin(), plain_pdf_entries.end());
    // Comparing the vectors checks the order as well as the set: manifest first, then data,
    // templates, media, backups and PDFs.
    EXPECT_EQ(zip.names, want);
    // The manifest is compared as text, which also fixes its two-space indent, its sorted keys and
    // the missing line end after the last brace.
    EXPECT_EQ(zip.files.at("tarnwick-export.json"),
              "{\n  \"backups\": true,\n  \"created\": 1790000000,\n  \"format\": \"tarnwick-export\",\n"
              "  \"kind\": \"workspace\",\n  \"pdfs\": true,\n  \"protected\": false,\n  \"version\": 1\n}");
    EXPECT_EQ(zip.files.at("invoices.json"), read_text(data / "invoices.json"));
    // A finished export asks the system exactly once to show the new zip in its folder.
    ASSERT_EQ(os.requests.size(), 1u);
    EXPECT_EQ(os.requests[0].what, "reveal-select");
    EXPECT_EQ(os.requests[0].target, (data / "Exports" / "Tarnwick workspace 2026-09-28-1430.zip").string());
    EXPECT_EQ(files_below(data / "Exports"), std::vector<std::string>{"Tarnwick workspace 2026-09-28-1430.zip"});
}

TEST_F(PlainExport, OptionsLeaveOutBackupsAndPdfs) {
    // A kind that isn't known is handled as a workspace, so this covers the fallback as well as
    // the two switched-off options.
    const ZipContent zip = zip_content(exported(export_data("something else", false, false)));
    for (const std::string& name : zip.names) {
        EXPECT_FALSE(name.starts_with("backups/")) << name;
        EXPECT_FALSE(name.starts_with("Invoices/") || name.starts_with("Documents/")) << name;
    }
    EXPECT_TRUE(zip.files.at("tarnwick-export.json").find("\"backups\": false") != std::string::npos);
}

TEST_F(PlainExport, FileNames) {
    struct Row { const char* name; std::string kind, stamp, want; };
    // "2026-09-28 14:30!" loses the blank, the colon and the exclamation mark but keeps its
    // dashes, giving 2026-09-281430. "Readable" with a capital isn't the kind "readable", so it
    // too falls back to a workspace.
    const Row rows[] = {
        {"readable", "readable", "2026-09-28-1430", "Tarnwick readable copy 2026-09-28-1430.zip"},
        {"stamp cleaned", "workspace", "2026-09-28 14:30!", "Tarnwick workspace 2026-09-281430.zip"},
        {"empty stamp", "workspace", "", "Tarnwick workspace .zip"},
        {"stamp cut to 20", "workspace", std::string(30, '7'), "Tarnwick workspace " + std::string(20, '7') + ".zip"},
        {"unknown kind is a workspace", "Readable", "1", "Tarnwick workspace 1.zip"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(export_data(r.kind, false, false, r.stamp), "json: \"" + r.want + "\"");
        EXPECT_TRUE(fs::exists(data / "Exports" / r.want));
    }
}

TEST_F(PlainExport, TwiceInOneMinuteReplacesTheZip) {
    ASSERT_EQ(export_data("workspace", false, false), R"(json: "Tarnwick workspace 2026-09-28-1430.zip")");
    // Different data between the two exports makes the zips distinguishable: if the first were
    // kept, the comparison below would find the old text.
    write_text(data / "invoices.json", "{\"version\":2,\"issuers\":[{\"id\":\"z\"}]}");
    ASSERT_EQ(export_data("workspace", false, false), R"(json: "Tarnwick workspace 2026-09-28-1430.zip")");
    const ZipContent zip = zip_content(file_bytes(data / "Exports" / "Tarnwick workspace 2026-09-28-1430.zip"));
    EXPECT_EQ(zip.files.at("invoices.json"), read_text(data / "invoices.json"));
    EXPECT_EQ(files_below(data / "Exports").size(), 1u);
}

TEST_F(PlainExport, ReadableCopyOfAPlainFolder) {
    const ZipContent zip = zip_content(exported(export_data("readable", true, true)));
    EXPECT_EQ(zip.names.at(0), "tarnwick-export.json");
    EXPECT_EQ(zip.names.at(1), "invoices.json");
    EXPECT_EQ(zip.files.at("invoices.json"), read_text(data / "invoices.json"));
    // Plain template zips as they are; the blank in "tpl 3" and the subfolder keep theirs out.
    EXPECT_EQ(zip.files.at("templates/tpl-1.zip"), "PK-plain-template");
    // count gives 0 or 1 for a map key, so a sum of 0 means that both are absent.
    EXPECT_EQ(zip.files.count("templates/tpl 3.zip") + zip.files.count("templates/tpl-2.zip"), 0u);
    const Json library = Json::parse(zip.files.at("media/library.json"));
    ASSERT_EQ(library["images"].size(), 1u);
    EXPECT_EQ(library["images"][0]["private"], false);
    EXPECT_EQ(library["version"], 1);
    const std::string id = library["images"][0]["id"];
    EXPECT_EQ(zip.files.at("media/" + id + ".png"), text_of(picture("plain-image")));
    for (const std::string& pdf : plain_pdf_entries) EXPECT_TRUE(zip.files.contains(pdf)) << pdf;
    const Json manifest = Json::parse(zip.files.at("tarnwick-export.json"));
    // Comparing parsed values ignores layout but not extra keys: a readable copy's manifest has no
    // "backups" key at all, and the backups stay out although the call asked for them.
    EXPECT_EQ(manifest, (Json{{"created", 1790000000}, {"format", "tarnwick-export"}, {"kind", "readable"},
                              {"pdfs", true}, {"protected", false}, {"version", 1}}));
    EXPECT_FALSE(zip.files.contains("backups/invoices-2026-09-01.json"));
}

TEST_F(PlainExport, ReadableDataText) {
    struct Row { const char* name; std::optional<std::string> content; std::string want; };
    const std::string empty(transfer::empty_data_text);
    // Pins the length of the built-in empty data text, so a change to that constant can't slip
    // through the rows below, which compare with the constant itself.
    ASSERT_EQ(empty.size(), 81u);
    const Row rows[] = {
        {"missing", std::nullopt, "json: ok " + empty},
        {"only white space", std::string(" \n\t "), "json: ok " + empty},
        {"stored text as it is", std::string("{\"version\":2, \"x\":1}"), "json: ok {\"version\":2, \"x\":1}"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The fixture has already written a data file, so each row first removes it; the row
        // without content leaves it missing.
        fs::remove(data / "invoices.json");
        if (r.content) write_text(data / "invoices.json", *r.content);
        const std::string answer = export_data("readable", false, false);
        // Success is turned into "json: ok " plus the exported data, so one wanted string can
        // stand for either a content or an error sentence.
        const std::string got = answer.starts_with("json:") ? "json: ok " + zip_content(exported(answer)).files.at("invoices.json")
                                                            : answer;
        EXPECT_EQ(got, r.want);
    }
    // A data file that is there but cannot be read is no empty workspace.
    fs::remove(data / "invoices.json");
    // A folder in the file's place makes reading fail even for root, which removing the read
    // permission would not do.
    fs::create_directories(data / "invoices.json");
    EXPECT_EQ(export_data("readable", false, false),
              "error: Could not read " + (data / "invoices.json").string() + ": Is a directory.");
}

// The walk never follows a link: a loop under backups ends nothing, and files a link points at
// stay out of the zip.
TEST_F(PlainExport, LinksAreNeverFollowed) {
    write_text(tmp / "outside" / "secret.pdf", "%PDF outside");
    // Following this link would lead back into backups again and again, as backups/loop/loop and
    // so on. The next two links cover the other cases, a folder outside the data folder and a
    // single file outside it.
    fs::create_directory_symlink(data / "backups", data / "backups" / "loop");
    fs::create_directory_symlink(tmp / "outside", data / "Invoices" / "elsewhere");
    fs::create_symlink(tmp / "outside" / "secret.pdf", data / "Invoices" / "linked.pdf");
    const ZipContent zip = zip_content(exported(export_data("workspace", true, true)));
    for (const std::string& name : zip.names) {
        EXPECT_EQ(name.find("loop"), std::string::npos) << name;
        EXPECT_EQ(name.find("elsewhere"), std::string::npos) << name;
        EXPECT_NE(name, "Invoices/linked.pdf");
    }
    // A linked folder in place of backups itself is not walked either.
    fs::rename(data / "backups", tmp / "real-backups");
    fs::create_directory_symlink(tmp / "real-backups", data / "backups");
    // Nor is a data file that is a link.
    fs::rename(data / "invoices.json", tmp / "outside" / "data.json");
    fs::create_symlink(tmp / "outside" / "data.json", data / "invoices.json");
    // The stamp "2" gives this export a file name of its own, apart from the first zip.
    const ZipContent again = zip_content(exported(export_data("workspace", true, true, "2")));
    for (const std::string& name : again.names) EXPECT_FALSE(name.starts_with("backups/")) << name;
    EXPECT_FALSE(again.files.contains("invoices.json"));
}

// A disk fault at every file operation of an export: an error sentence, no zip and no temporary
// file; or, where the fault hits what the export may do without (a file it leaves out), a whole
// zip.
TEST_F(PlainExport, DiskFaultAtEveryOperationLeavesNoTemporaryFile) {
    // A run without a fault counts the file operations. The loop below repeats the same export
    // with the same arguments, so operation numbers 1 to steps cover its whole course.
    seam::reset();
    ASSERT_EQ(export_data("readable", true, false), R"(json: "Tarnwick readable copy 2026-09-28-1430.zip")");
    const std::uint64_t steps = seam::count();
    const ZipContent whole = zip_content(file_bytes(data / "Exports" / "Tarnwick readable copy 2026-09-28-1430.zip"));
    // Guards the loop: with a count near zero it would pass having tested next to nothing.
    ASSERT_GT(steps, 15u);
    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("fault at operation " + std::to_string(at));
        // Every run starts without an Exports folder, like the counted one, and can't mistake an
        // earlier run's zip for its own.
        fs::remove_all(data / "Exports");
        // Only operation number `at` fails, with an I/O error; those after it work again, so the
        // export is able to clean up.
        seam::reset({at, seam::Fault::fail_once, EIO});
        const std::string answer = export_data("readable", true, false);
        // Switches the fault off before the test looks at the folder and reads the zip, so that it
        // can't hit the test's own work.
        seam::reset();
        const auto left = files_below(data / "Exports");
        if (answer.starts_with("error: ")) {
            EXPECT_TRUE(answer.ends_with(".")) << answer;
            EXPECT_TRUE(left.empty()) << left.size();
        } else {
            ASSERT_EQ(left, std::vector<std::string>{"Tarnwick readable copy 2026-09-28-1430.zip"}) << answer;
            const ZipContent zip = zip_content(file_bytes(data / "Exports" / left[0]));
            // An entry may be missing here, but one that is present must match the complete zip
            // byte for byte. A name the complete zip lacks makes at() throw, which fails the test
            // too.
            for (const auto& [name, content] : zip.files) EXPECT_EQ(content, whole.files.at(name)) << name;
        }
    }
}

// A temporary file left by an export that was stopped (the process ended) goes with the next
// export: a readable one holds decrypted data.
TEST_F(PlainExport, LeftTemporaryZipsAreRemoved) {
    // This name has the form of the program's own exports, and "mine.zip.tmp" below does not, so
    // only this one may go. The export that follows is a workspace, which shows that the clean-up
    // isn't tied to the kind that left the file.
    write_text(data / "Exports" / "Tarnwick readable copy 2026-01-01-0000.zip.tmp", "decrypted");
    write_text(data / "Exports" / "mine.zip.tmp", "not ours");
    ASSERT_TRUE(export_data("workspace", false, false).starts_with("json:"));
    EXPECT_EQ(files_below(data / "Exports"),
              (std::vector<std::string>{"Tarnwick workspace 2026-09-28-1430.zip", "mine.zip.tmp"}));
}

// Works on a protected folder with three accounts: Ann (0) is an admin, Ed (1) has no export
// right, and Vi (2) may export readable copies.
class ProtectedExport : public TransferHarness {
protected:
    FilledProtected filled{data};
    // Refers into `filled`, so it must stay declared after it: members are initialised in the
    // order of their declaration.
    const TestVault& made = filled.made;
};

TEST_F(ProtectedExport, WorkspaceNeedsAnAdmin) {
    EXPECT_EQ(export_data("workspace", true, true), "error: locked: sign in first.");
    sign_in(data, made.id_of(1), "ed-password");
    EXPECT_EQ(export_data("workspace", true, true), "error: Only an admin can do that.");
    sign_in(data, made.id_of(2), "vi-password");   // may export readable copies, not the workspace
    EXPECT_EQ(export_data("workspace", true, true), "error: Only an admin can do that.");
    // The refusals come before any writing, so not even the Exports folder is created.
    EXPECT_FALSE(fs::exists(data / "Exports"));
}

TEST_F(ProtectedExport, WorkspaceHoldsTheSealedFilesAsStored) {
    // Puts plain files into the protected folder, at the data file's path and among the templates.
    // A workspace export has to leave both out, or it would carry readable data beside the sealed
    // files.
    write_text(data / "invoices.json", "{\"old\": \"plain data from before protection\"}");
    write_text(data / "templates" / "tpl-9.zip", "PK-plain-leftover");
    sign_in(data, made.id_of(0), "ann-password");
    const std::string answer = export_data("workspace", true, true);
    ASSERT_EQ(answer, R"(json: "Tarnwick workspace 2026-09-28-1430.zip")");
    const ZipContent zip = zip_content(exported(answer));
    EXPECT_FALSE(zip.files.contains("invoices.json"));
    EXPECT_FALSE(zip.files.contains("templates/tpl-9.zip"));
    // Walks the disk instead of a fixed list, so a file that is wrongly in the zip is reported as
    // well as one that is missing.
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        if (!entry.is_regular_file()) continue;
        const std::string rel = fs::relative(entry.path(), data).generic_string();
        // States which stored files belong in the zip: the vault file, data, log, the sealed
        // template, backups, media without its thumbs, and PDFs wherever they lie. The two plain
        // leftovers match none of these and must be absent.
        const bool expected = rel == "vault.json" || rel.starts_with("data/") || rel.starts_with("log/") ||
                              rel == "templates/tpl-1.bin" || rel.starts_with("backups/") ||
                              (rel.starts_with("media/") && !rel.starts_with("media/thumbs/")) ||
                              (rel.ends_with(".pdf") || rel.ends_with(".PDF"));
        if (rel.starts_with("Exports/") || rel.ends_with(".tmp")) continue;
        EXPECT_EQ(zip.files.contains(rel), expected) << rel;
        // The log goes on after the copy: the export's own entry comes last.
        if (expected && zip.files.contains(rel)) {
            const std::string now = read_text(entry.path());
            // The export writes its own log entry after copying the log, so the stored log is
            // longer by now. It is cut to the copied length, which means the copy must be an exact
            // beginning of it.
            EXPECT_EQ(zip.files.at(rel), rel == "log/audit.log" ? now.substr(0, zip.files.at(rel).size()) : now) << rel;
        }
    }
    EXPECT_TRUE(zip.files.contains("backups/2026-09-02/shared.bin"));
    const Json manifest = Json::parse(zip.files.at("tarnwick-export.json"));
    EXPECT_EQ(manifest["protected"], true);
    const auto log = log_lines(data, *made.keys);
    ASSERT_FALSE(log.empty());
    // The logged number of files counts all entries of the zip, the manifest included.
    EXPECT_EQ(log.back(), R"(export.workspace Ann {"backups":true,"files":)" + std::to_string(zip.names.size()) +
                              R"(,"pdfs":true})");
}

TEST_F(ProtectedExport, ReadableCopyHoldsWhatTheAdminSees) {
    sign_in(data, made.id_of(0), "ann-password");
    const std::string answer = export_data("readable", true, true);
    ASSERT_EQ(answer, R"(json: "Tarnwick readable copy 2026-09-28-1430.zip")");
    const ZipContent zip = zip_content(exported(answer));
    const Json workspace = Json::parse(zip.files.at("invoices.json"));
    EXPECT_EQ(workspace["invoices"].size(), 2u);
    EXPECT_EQ(workspace["clients"][0]["name"], "Cleo B");
    // The template is sealed on disk as tpl-1.bin and comes out decrypted under the .zip name.
    EXPECT_EQ(zip.files.at("templates/tpl-1.zip"), FilledProtected::template_package);
    const Json library = Json::parse(zip.files.at("media/library.json"));
    // The admin's copy holds the shared and the private image, each with its flag, and the
    // pictures come out as the plain bytes that went in.
    ASSERT_EQ(library["images"].size(), 2u);
    EXPECT_EQ(library["images"][0]["private"], false);
    EXPECT_EQ(library["images"][1]["private"], true);
    EXPECT_EQ(zip.files.at("media/" + filled.shared_image["id"].get<std::string>() + ".png"),
              text_of(picture("shared-image")));
    EXPECT_EQ(zip.files.at("media/" + filled.private_image["id"].get<std::string>() + ".png"),
              text_of(picture("private-image")));
    for (const std::string& pdf : plain_pdf_entries) EXPECT_TRUE(zip.files.contains(pdf)) << pdf;
    for (const std::string& name : zip.names) {
        EXPECT_FALSE(name.starts_with("backups/")) << name;
        EXPECT_FALSE(name.ends_with(".bin")) << name;
    }
    // The source folder is protected, but the copy's content is plain, and the manifest describes
    // the copy.
    EXPECT_EQ(Json::parse(zip.files.at("tarnwick-export.json"))["protected"], false);
    // Backups were asked for, yet the log says false, since a readable copy holds none.
    EXPECT_EQ(log_lines(data, *made.keys).back(),
              R"(export.readable Ann {"backups":false,"files":)" + std::to_string(zip.names.size()) + R"(,"pdfs":true})");
}

// Vi views issuer "b" only and holds the export right: her copy has b's records and no PDFs,
// whose names do not tell whose they are.
TEST_F(ProtectedExport, ReadableCopyHoldsOnlyWhatTheViewerSees) {
    sign_in(data, made.id_of(1), "ed-password");
    // Being signed in isn't enough: Ed is refused because he lacks the export right.
    EXPECT_EQ(export_data("readable", true, false), "error: You don't have the right to export data.");
    sign_in(data, made.id_of(2), "vi-password");
    const std::string answer = export_data("readable", true, false);
    const ZipContent zip = zip_content(exported(answer));
    const Json workspace = Json::parse(zip.files.at("invoices.json"));
    ASSERT_EQ(workspace["invoices"].size(), 1u);
    EXPECT_EQ(workspace["invoices"][0]["number"], "B-1");
    for (const std::string& name : zip.names) EXPECT_FALSE(name.ends_with(".pdf") || name.ends_with(".PDF")) << name;
    // The manifest tells what the copy holds, so it says false; the log line below keeps the
    // choice as it was asked for and says true.
    EXPECT_EQ(Json::parse(zip.files.at("tarnwick-export.json"))["pdfs"], false);
    EXPECT_EQ(log_lines(data, *made.keys).back(),
              R"(export.readable Vi {"backups":false,"files":)" + std::to_string(zip.names.size()) + R"(,"pdfs":true})");
}

// Another program reads the copy entry by entry: the system's unzip lists it and prints each
// entry's plain bytes.
TEST_F(ProtectedExport, ReadableCopyOpensWithUnzip) {
    // The shell's exit status tells whether unzip can be run; without it the test is skipped
    // instead of failing.
    if (std::system("unzip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
    sign_in(data, made.id_of(0), "ann-password");
    const std::string answer = export_data("readable", false, false);
    const fs::path zip = data / "Exports" / "Tarnwick readable copy 2026-09-28-1430.zip";
    ASSERT_TRUE(fs::exists(zip)) << answer;
    // The zip's name contains blanks, so the shell needs the path in quotes.
    const std::string quoted = "'" + zip.string() + "'";
    // With -t unzip reads each entry and checks its CRC, so this covers the whole zip before
    // single entries are compared.
    ASSERT_EQ(std::system(("unzip -tq " + quoted + " > /dev/null").c_str()), 0);
    // With -p unzip prints the entry's bytes and nothing else, so the redirected file can be
    // parsed or compared directly.
    ASSERT_EQ(std::system(("unzip -p " + quoted + " invoices.json > '" + (tmp / "data.json").string() + "'").c_str()), 0);
    EXPECT_EQ(Json::parse(read_text(tmp / "data.json"))["clients"][0]["name"], "Cleo B");
    ASSERT_EQ(std::system(("unzip -p " + quoted + " templates/tpl-1.zip > '" + (tmp / "t.zip").string() + "'").c_str()), 0);
    EXPECT_EQ(read_text(tmp / "t.zip"), FilledProtected::template_package);
}

}  // namespace
}  // namespace tarnwick::main
