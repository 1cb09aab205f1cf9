// import_workspace and backup_now through the command table: the round trip of a protected
// folder, what an import writes and skips, the before-import copies, who may import, and hostile
// archives refused before anything is written.
#include <gtest/gtest.h>

#include <cstdlib>

#include "transfer/transfer_harness.hpp"
#include "transfer/workspace_zip.hpp"
#include "transfer/zip_fixture.hpp"
#include "vault/signin.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
using namespace tarnwick::testing::zips;

// The harness sends "2026-09-28-1430" as the stamp unless a test gives another, so this is the
// copy folder a first import is expected to name, relative to the data folder. Later copies with
// the same stamp are checked by appending "-2", "-3" and so on.
const std::string copy_name = "backups/before-import-2026-09-28-1430";

// Builds the whole answer text, so a test that compares against it also fails on an extra key or a
// wrong file count, not just on a wrong folder name.
std::string answer_json(const std::string& backup, std::size_t files, const Json& people) {
    return "json: " + json::dump_compact(Json{{"backup", backup}, {"files", files}, {"people", people}});
}

/// A zip rebuilt from `content`'s entries with `more` added.
Bytes rebuilt(const ZipContent& content, const std::vector<Item>& more) {
    // Goes through `names` rather than the map, which would sort the entries: the archive keeps
    // its original order and the additions come last.
    std::vector<Item> items;
    for (const std::string& name : content.names) items.push_back({name, content.files.at(name)});
    items.insert(items.end(), more.begin(), more.end());
    return make_zip(items);
}

// Keeps two folders apart: `source`, filled and protected, is what gets exported, and `data` is
// the one the commands act on. A test that needs something in `data` before the import puts it
// there itself.
class WorkspaceImport : public TransferHarness {
protected:
    /// The workspace export of a filled protected folder at tmp/source, made by Ann.
    Bytes source_zip() {
        // The commands work on `data`, so it points at the source for the length of the export.
        // The zip has to be read before `data` is put back, because `exported` looks under `data /
        // "Exports"`. The sign-in is dropped at the end, so the import that follows starts with
        // nobody signed in.
        const fs::path keep = data;
        data = source;
        sign_in(source, filled.made.id_of(0), "ann-password");
        const Bytes zip = exported(export_data("workspace", true, true));
        forget_sign_in();
        data = keep;
        return zip;
    }
    /// What Ann sees in `folder`: the workspace, the template, the images and the log.
    std::vector<std::string> seen_by_ann(const fs::path& folder) {
        // Signs in from the files with the password instead of reusing keys held in memory, so an
        // imported folder only passes if its own vault.json opens. A failure becomes a line of the
        // result and shows up in the comparison.
        auto ann = vault::open_vault_keys(folder, filled.made.id_of(0), "ann-password");
        if (!ann) return {"cannot sign in: " + ann.error().message};
        std::vector<std::string> seen;
        // Each later step likewise adds either its content or its error text, so a mismatch
        // between two folders tells which part could not be read.
        auto workspace = vault::load_data_protected(folder, **ann);
        seen.push_back(workspace ? vault::canonical_data_copy(Json::parse(*workspace)) : workspace.error().message);
        auto package = vault::read_sealed_template(folder, **ann, "tpl-1");
        seen.push_back(package ? text_of(*package) : package.error().message);
        // The context holds a plain pointer to the keys owned by `ann`, which therefore has to
        // stay alive until the last image is read.
        const media::MediaContext context{folder, ann->get()};
        auto images = media::media_list_records(context);
        // An image list that cannot be read adds no lines, which differs from a folder whose
        // images are listed.
        for (const auto& found : images ? *images : std::vector<media::ScopedRecord>{}) {
            auto bytes = media::media_read_image(context, found);
            seen.push_back(json::dump_compact(found.record) + (bytes ? text_of(*bytes) : bytes.error().message));
        }
        return seen;
    }

    // Must be declared before `filled`: members are initialised in this order, and `filled` writes
    // into this path while it is constructed.
    const fs::path source = tmp / "source";
    FilledProtected filled{source};
};

// Exported, imported into a fresh folder and signed into: every record, template, image and log
// entry is the same, and the log still verifies with the import's own entry after them.
TEST_F(WorkspaceImport, RoundTripIntoAFreshFolder) {
    // Read before the export is made. The size check below allows exactly one more entry, so it
    // would fail if the zip's log carried an entry about the export itself.
    const auto log_before = log_lines(source, *filled.made.keys);
    const Bytes zip = source_zip();
    const ZipContent content = zip_content(zip);
    // `zip_content` leaves folder entries out, so this counts files only; the manifest is the one
    // exported file that is not written to the folder.
    const std::size_t written = content.names.size() - 1;   // all but the manifest
    EXPECT_EQ(import_zip(zip), answer_json(copy_name, written, Json::array({"Ann", "Ed", "Vi"})));

    EXPECT_EQ(seen_by_ann(data), seen_by_ann(source));
    // The source's keys open the imported log because the vault.json came over with it.
    // `log_lines` adds a "NOT OK" line when the log does not verify, so the exact size checks that
    // as well.
    auto log_after = log_lines(data, *filled.made.keys);
    ASSERT_EQ(log_after.size(), log_before.size() + 1) << ::testing::PrintToString(log_after);
    // This form of `std::equal` takes no end for the second range; the size assertion before it
    // keeps it from reading past the end.
    EXPECT_TRUE(std::equal(log_before.begin(), log_before.end(), log_after.begin()));
    // The fresh folder had no accounts, so the entry carries the fixed name for a folder without
    // passwords, although the imported workspace has people in it.
    EXPECT_EQ(log_after.back(), "import.workspace Someone in a folder without passwords {\"backup\":\"" + copy_name +
                                    "\",\"files\":" + std::to_string(written) + "}");
    // Two names cannot be compared byte for byte: the manifest is not written, and the log has
    // grown by the import's entry.
    for (const auto& [name, bytes] : content.files) {
        if (name == "tarnwick-export.json" || name == "log/audit.log") continue;
        EXPECT_EQ(read_text(data / name), bytes) << name;
    }
    // Nothing was in the fresh folder, so the copy holds nothing; nothing of the import is left.
    EXPECT_FALSE(fs::exists(data / copy_name));
    EXPECT_FALSE(fs::exists(data / "import.tmp"));
    EXPECT_FALSE(fs::exists(data / "tarnwick-export.json"));
}

TEST_F(WorkspaceImport, OnlyTheWhitelistIsWritten) {
    const ZipContent content = zip_content(source_zip());
    // Uses the id of an image that really is in the workspace, so the entry is skipped for being a
    // thumbnail and not for an unknown id.
    const std::string thumb = "media/thumbs/" + filled.shared_image["id"].get<std::string>() + ".bin";
    // Eleven entries are added and two of them count. The extension is matched without regard to
    // case, PDFs may lie at any depth below Invoices, and a sealed part may not lie in a subfolder
    // of data.
    const Bytes zip = rebuilt(content, {{"data/sub/x.bin", "deep"},
                                       {"templates/a.zip", "plain template"},
                                       {"templates/b.BIN", "sealed, capital extension"},
                                       {"invoices.json", "{}"},
                                       {thumb, "thumb"},
                                       {"log/other.txt", "not a log"},
                                       {"Invoices/deep/er/Z.pdf", "%PDF Z"},
                                       {"Invoices/notes.txt", "no pdf"},
                                       {"Exports/x.zip", "no"},
                                       {"readme.txt", "no"},
                                       {"folder/", ""}});
    const std::size_t written = content.names.size() - 1 + 2;   // templates/b.BIN and Invoices/deep/er/Z.pdf
    EXPECT_EQ(import_zip(zip), answer_json(copy_name, written, Json::array({"Ann", "Ed", "Vi"})));
    // "folder" is in the list because an entry that is only a folder must not create an empty
    // directory either.
    for (const char* skipped : {"data/sub/x.bin", "templates/a.zip", "invoices.json", "log/other.txt",
                                "Invoices/notes.txt", "Exports/x.zip", "readme.txt", "folder"})
        EXPECT_FALSE(fs::exists(data / skipped)) << skipped;
    EXPECT_FALSE(fs::exists(data / thumb));
    EXPECT_EQ(read_text(data / "templates" / "b.BIN"), "sealed, capital extension");
    EXPECT_EQ(read_text(data / "Invoices" / "deep" / "er" / "Z.pdf"), "%PDF Z");
}

// A plain folder becomes protected: its files go into the copy, invoices.json leaves the folder,
// and the log names nobody in particular.
TEST_F(WorkspaceImport, IntoAPlainFolder) {
    fill_plain(data);
    // Taken before the import, since the files are moved out of their places and can only be
    // compared from memory afterwards.
    const auto before = snapshot(data);
    const Bytes zip = source_zip();
    ASSERT_TRUE(import_zip(zip).starts_with("json: {\"backup\":\"" + copy_name + "\""));
    // The plain workspace files must go even though the zip has no files of those names: the
    // folder would otherwise hold a plain workspace beside the protected one.
    EXPECT_FALSE(fs::exists(data / "invoices.json"));
    EXPECT_FALSE(fs::exists(data / "templates" / "tpl-1.zip"));
    EXPECT_TRUE(fs::exists(data / "vault.json"));
    const auto copy = snapshot(data / copy_name);
    EXPECT_EQ(copy.at("invoices.json"), before.at("invoices.json"));
    EXPECT_EQ(copy.at("templates/tpl-1.zip"), before.at("templates/tpl-1.zip"));
    EXPECT_EQ(copy.at("media/library.json"), before.at("media/library.json"));
    // The exact size shows what a copy leaves out: the thumbnail, the half-written index, the
    // PDFs, the daily copy, and the templates in a subfolder or with a blank in the name.
    EXPECT_EQ(copy.size(), 4u);   // invoices.json, the template, the image and the index
    // PDFs and daily copies that were there stay; those of the zip were added beside them only
    // where the name was free.
    EXPECT_EQ(read_text(data / "Invoices" / "A-1.pdf"), before.at("Invoices/A-1.pdf"));
    EXPECT_EQ(read_text(data / "backups" / "invoices-2026-09-01.json"), before.at("backups/invoices-2026-09-01.json"));
    // This daily copy comes from the zip; its name was free in the plain folder, so it is added.
    EXPECT_TRUE(fs::exists(data / "backups" / "2026-09-02" / "shared.bin"));
    const auto log = log_lines(data, *filled.made.keys);
    EXPECT_TRUE(log.back().starts_with("import.workspace Someone in a folder without passwords {\"backup\""))
        << log.back();
    // `log_lines` shows only the name, so the entry itself is read to check that the user's id is
    // an empty text and that no other key is present.
    const Json last = vault::read_activity_log(data, *filled.made.keys)["entries"].back();
    EXPECT_EQ(last["user"], (Json{{"id", ""}, {"name", "Someone in a folder without passwords"}}));
}

// An existing PDF or daily copy of the same name is never replaced.
TEST_F(WorkspaceImport, ExistingPdfsAndCopiesStay) {
    write_text(data / "Invoices" / "A-1.pdf", "%PDF mine");
    write_text(data / "backups" / "2026-09-02" / "shared.bin", "my copy");
    // The zip holds Invoices/2026/B-1.pdf, which needs a folder where this file lies. The import
    // has to leave the file alone and still succeed.
    write_text(data / "Invoices" / "2026", "a file where the zip has a folder");
    ASSERT_TRUE(import_zip(source_zip()).starts_with("json:"));
    EXPECT_EQ(read_text(data / "Invoices" / "A-1.pdf"), "%PDF mine");
    EXPECT_EQ(read_text(data / "backups" / "2026-09-02" / "shared.bin"), "my copy");
    EXPECT_EQ(read_text(data / "Invoices" / "2026"), "a file where the zip has a folder");
    // A PDF whose name was free still arrives, so the clashes above do not stop the remaining
    // entries from being added.
    EXPECT_EQ(read_text(data / "Documents" / "Offer.pdf"), "%PDF offer");
}

// The person signed in before is signed out: an entry in the old log (kept in the copy) says
// the import began, and the new log says who was signed out and what was imported.
TEST_F(WorkspaceImport, SignsOutWhoeverWasSignedIn) {
    // Made first, because `source_zip` ends by forgetting the sign-in and would undo the ones
    // below.
    const Bytes zip = source_zip();
    // A second vault with keys of its own: the old log in the copy opens with `mine`, the new log
    // in the folder with `filled.made`.
    TestVault mine = make_test_vault(data);
    ASSERT_TRUE(vault::save_data_protected(data, json::dump_compact(seed_data()), "", *mine.keys));
    sign_in(data, mine.id_of(1), "ed-password");
    // The same valid zip is tried as an editor, then with nobody signed in, then as an admin, so
    // only the sign-in decides between the three answers.
    EXPECT_EQ(import_zip(zip), "error: Only an admin can do that.");
    forget_sign_in();
    EXPECT_EQ(import_zip(zip), "error: locked: sign in first.");
    sign_in(data, mine.id_of(0), "ann-password");
    const std::string answer = import_zip(zip);
    ASSERT_TRUE(answer.starts_with("json:")) << answer;
    // The keys held in memory belonged to the replaced vault, so the import has to drop them; the
    // next line checks that nothing is left in the store.
    EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
    EXPECT_FALSE(main::lock_sign_in().take());
    // The entry has to be written before the old files go into the copy, otherwise the copy's log
    // would not show how the old workspace ended.
    const auto old_log = log_lines(data / copy_name, *mine.keys);
    EXPECT_EQ(old_log.back(), R"(import.workspace Ann {"stamp":"2026-09-28-1430"})");
    const auto new_log = log_lines(data, *filled.made.keys);
    // Guards the access to the last entry but one. The order matters too: the sign-out comes
    // first, and the import's entry closes the log.
    ASSERT_GE(new_log.size(), 2u);
    EXPECT_EQ(new_log[new_log.size() - 2], R"(signout Ann {"reason":"import"})");
    EXPECT_TRUE(new_log.back().starts_with(R"(import.workspace Ann {"backup":")" + copy_name)) << new_log.back();
    EXPECT_EQ(seen_by_ann(data), seen_by_ann(source));
}

// Two copies in the same minute never share a folder.
TEST_F(WorkspaceImport, CopiesOfTheSameMinuteGetTheirOwnFolders) {
    fill_plain(data);
    const Bytes zip = source_zip();
    const auto plain = snapshot(data);
    EXPECT_TRUE(import_zip(zip).starts_with("json: {\"backup\":\"" + copy_name + "\""));
    // The state after the first import is what the second one has to put into its copy.
    const auto first_import = snapshot(data);
    // The first import turned the plain folder into a protected one and left nobody signed in, so
    // the second needs an admin of the imported vault.
    sign_in(data, filled.made.id_of(0), "ann-password");
    EXPECT_TRUE(import_zip(zip).starts_with("json: {\"backup\":\"" + copy_name + "-2\""));
    // The first copy still holds the plain invoices.json after the second import, so the "-2"
    // folder was added beside it and nothing was merged into it.
    EXPECT_EQ(snapshot(data / copy_name).at("invoices.json"), plain.at("invoices.json"));
    EXPECT_EQ(snapshot(data / (copy_name + "-2")).at("vault.json"), first_import.at("vault.json"));
    sign_in(data, filled.made.id_of(0), "ann-password");
    // `backup_now` takes its number from the same series as the imports. It does not sign anyone
    // out, so one sign-in serves both calls.
    EXPECT_EQ(backup_now("2026-09-28-1430"), "json: \"" + copy_name + "-3\"");
    EXPECT_EQ(backup_now("2026-09-28-1430"), "json: \"" + copy_name + "-4\"");
    EXPECT_EQ(snapshot(data / (copy_name + "-4")).at("vault.json"), read_text(data / "vault.json"));
}

// A plain folder needs no sign-in, so the rows test only how the stamp becomes a folder name. For
// "2026/09/28 14:30" the slashes, the blank and the colon are dropped, leaving 202609281430. An
// empty stamp falls back to the harness clock, set to 1790000000.
TEST_F(WorkspaceImport, BackupNowStamps) {
    fill_plain(data);
    struct Row { const char* name; std::string stamp, want; };
    const Row rows[] = {
        {"empty: the Unix seconds", "", "backups/before-import-1790000000"},
        {"only digits and dashes kept", "2026/09/28 14:30", "backups/before-import-202609281430"},
        {"no length limit", std::string(25, '9'), "backups/before-import-" + std::string(25, '9')},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(backup_now(r.stamp), "json: \"" + r.want + "\"");
        EXPECT_EQ(snapshot(data / r.want).at("invoices.json"), read_text(data / "invoices.json"));
    }
    // A missing stamp is not treated like an empty one: the call is refused and no seconds are
    // filled in.
    EXPECT_EQ(run("backup_now", Payload::of_json(Json::object())),
              "error: invalid args `stamp` for command `backup_now`: command backup_now missing required key stamp");
}

TEST_F(WorkspaceImport, BackupNowNeedsAnAdminInAProtectedFolder) {
    // Points the commands at the protected source folder itself; the fixture is built anew for
    // each test, so `data` need not be put back.
    data = source;
    EXPECT_EQ(backup_now("1"), "error: locked: sign in first.");
    sign_in(source, filled.made.id_of(1), "ed-password");
    EXPECT_EQ(backup_now("1"), "error: Only an admin can do that.");
    sign_in(source, filled.made.id_of(0), "ann-password");
    EXPECT_EQ(backup_now("1"), "json: \"backups/before-import-1\"");
    const auto copy = snapshot(source / "backups" / "before-import-1");
    for (const char* file : {"vault.json", "data/shared.bin", "log/audit.log", "templates/tpl-1.bin", "media/library.bin"})
        EXPECT_EQ(copy.at(file), read_text(source / file)) << file;
    // The source folder does contain a thumbnail and PDFs, so their absence here shows that the
    // copy filters them out.
    for (const auto& [name, bytes] : copy) EXPECT_FALSE(name.starts_with("media/thumbs") || name.ends_with(".pdf")) << name;
}

// A zip made by another program from a protected folder imports like our own export.
TEST_F(WorkspaceImport, ZipFromAnotherProgram) {
    // A machine without the tool skips the test instead of failing it.
    if (std::system("zip -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "zip is not installed";
    // Zips the folder as it lies on disk, so the archive has no export manifest and also carries
    // files the import skips, such as thumbnails and notes.txt. The archive is written outside the
    // source folder so that it cannot include itself.
    const std::string command = "cd '" + source.string() + "' && zip -qr '" + (tmp / "other.zip").string() + "' .";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string answer = import_zip(file_bytes(tmp / "other.zip"));
    ASSERT_TRUE(answer.starts_with("json: {\"backup\"")) << answer;
    EXPECT_EQ(seen_by_ann(data), seen_by_ann(source));
}

// Each hostile or foreign archive is refused with its sentence before anything is written: the
// folder stays byte for byte as it was.
TEST_F(WorkspaceImport, RefusedArchivesChangeNothing) {
    // A plain folder lets anybody import, so each refusal below comes from the archive and not
    // from a missing sign-in.
    fill_plain(data);
    const ZipContent good = zip_content(source_zip());
    const std::string vault_text = good.files.at("vault.json");
    Json vault = Json::parse(vault_text);
    // A text value goes in exactly as given, which allows a vault.json that is not JSON; other
    // values are dumped. With `parts`, the genuine data files come along, so the vault.json is the
    // only thing wrong with the archive.
    auto with_vault = [&](const Json& value, bool parts = true) {
        std::vector<Item> items{{"vault.json", value.is_string() ? value.get<std::string>() : value.dump()}};
        if (parts)
            for (const auto& [name, bytes] : good.files)
                if (name.starts_with("data/")) items.push_back({name, bytes});
        return make_zip(items);
    };
    Json other_format = vault, version_2 = vault, no_version = vault, text_version = vault, float_version = vault;
    other_format["format"] = "someone-else";
    version_2["version"] = 2;
    no_version.erase("version");
    text_version["version"] = "1";
    float_version["version"] = 1.5;
    Json more_issuers = vault;
    // The vault now names an issuer whose data file is not in the archive.
    more_issuers["issuers"].push_back("new-issuer");
    // An empty base folder gives the path relative to the workspace, the form in which the message
    // names it.
    const std::string missing_part = vault::data_part_path(fs::path(), "issuer:new-issuer").generic_string();

    // About 12 GB declared in three entries.
    const Bytes twelve_gb = declare_size(make_zip({{"vault.json", ""}, {"a", ""}, {"b", ""}}), 0xFFFFFFF0u);
    // This archive has no vault.json either, yet the expected answer is about the number of
    // entries: that limit is checked first.
    std::vector<Item> many;
    for (int i = 0; i < 100'000; ++i) many.push_back({"backups/" + std::to_string(i), ""});
    // The entry made from this holds 1,000,000 bytes and declares 10, so the reader has to stop on
    // the real size and not rely on the declared one.
    const std::string zeros(1'000'000, '\0');

    // The sizes are picked to hit one limit at a time: 600 MiB is over the 512 MiB for a single
    // entry, while six entries of 500 MiB each stay under it but add up to 3000 MiB, over the 2
    // GiB total. The NUL row swaps in a name of the same 12 bytes, so the lengths in the archive
    // still fit; its explicit length keeps the text from ending at the NUL.
    struct Row { const char* name; Bytes zip; std::string want; };
    const Row rows[] = {
        {"not a zip", Bytes{'P', 'K', 3, 4, 'x'}, "That is not a readable zip file."},
        {"parent folder", make_zip({{"vault.json", vault_text}, {"../evil.bin", "x"}}),
         "The zip file holds an entry with an unsafe name: ../evil.bin."},
        {"parent inside a whitelisted folder", make_zip({{"vault.json", vault_text}, {"backups/../x", "x"}}),
         "The zip file holds an entry with an unsafe name: backups/../x."},
        {"absolute", make_zip({{"vault.json", vault_text}, {"/tmp/evil.bin", "x"}}),
         "The zip file holds an entry with an unsafe name: /tmp/evil.bin."},
        {"drive letter", make_zip({{"vault.json", vault_text}, {"C:\\data\\x.bin", "x"}}),
         "The zip file holds an entry with an unsafe name: C:\\data\\x.bin."},
        {"link", make_zip({{"vault.json", vault_text}, {"data/shared.bin", "/etc/passwd", true}}),
         "The zip file holds a link, which is not allowed: data/shared.bin."},
        // Cut at the NUL, the name would read as data/shared.bin.
        {"NUL in a name",
         patch_names(make_zip({{"vault.json", vault_text}, {"data/shared.binQx", "x"}}), "shared.binQx",
                     std::string("shared.bin\0x", 12)),
         "The zip file holds an entry with an unsafe name: data/shared.bin\\0x."},
        {"100,000 entries", make_zip(many), "The zip file has more than 65535 entries."},
        {"an entry over 512 MiB", declare_size(make_zip({{"vault.json", vault_text}}), 600u << 20),
         "The zip is too large to import."},
        {"more than 2 GiB in all",
         declare_size(make_zip({{"vault.json", vault_text}, {"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}, {"e", ""}}), 500u << 20),
         "The zip is too large to import."},
        {"a declared 12 GB", twelve_gb, "The zip is too large to import."},
        {"lying size", declare_size(make_zip({{"backups/bomb", zeros}}), 10),
         "The zip entry backups/bomb is larger than it declares."},
        {"damaged entry", declare_size(make_zip({{"vault.json", vault_text}}), 100'000), "The zip entry vault.json is damaged."},
        {"no vault.json (a template package)", make_zip({{"template.html", "<p>"}, {"template.json", "{}"}}),
         "This is not an encrypted workspace: it has no vault.json."},
        {"vault.json not JSON", with_vault(Json("{not json")), "This is not an encrypted workspace: it has no vault.json."},
        {"vault.json in a folder", make_zip({{"x/vault.json", vault_text}}),
         "This is not an encrypted workspace: it has no vault.json."},
        {"another format", with_vault(other_format), "This is not an encrypted workspace: its vault.json is not from Tarnwick."},
        {"not an object", with_vault(Json::array({1})), "This is not an encrypted workspace: its vault.json is not from Tarnwick."},
        {"version 2", with_vault(version_2), "This workspace was exported by a newer version of Tarnwick."},
        {"no version", with_vault(no_version), "This workspace was exported by a newer version of Tarnwick."},
        {"version as text", with_vault(text_version), "This workspace was exported by a newer version of Tarnwick."},
        {"version 1.5", with_vault(float_version), "This workspace was exported by a newer version of Tarnwick."},
        {"a vault.json with no parts", with_vault(vault, false), "This workspace is incomplete: it has no data/shared.bin."},
        {"an issuer's part missing", with_vault(more_issuers), "This workspace is incomplete: it has no " + missing_part + "."},
    };
    // One snapshot serves all rows, since none of them may change the folder.
    const auto before = snapshot(data);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(import_zip(r.zip), "error: " + r.want);
        EXPECT_EQ(snapshot(data), before);
    }
    // An empty body is still file contents and fails as a zip, whereas a JSON payload is refused
    // earlier for not being file contents.
    EXPECT_EQ(run_raw("import_workspace", ""), "error: That is not a readable zip file.");
    EXPECT_EQ(run("import_workspace", "{}"), "error: Expected file contents.");
}

// In a protected folder a refused archive does not even reach the activity log.
TEST_F(WorkspaceImport, RefusedArchiveWritesNoActivityEntry) {
    // The admin is signed in and would be allowed to import, so the archive alone causes the
    // refusal. A good archive adds an entry to the old log before the swap; the snapshot shows
    // that the archive is checked before that.
    TestVault mine = make_test_vault(data);
    sign_in(data, mine.id_of(0), "ann-password");
    const auto before = snapshot(data);
    EXPECT_EQ(import_zip(make_zip({{"../x", "x"}})), "error: The zip file holds an entry with an unsafe name: ../x.");
    EXPECT_EQ(snapshot(data), before);
}

// The answer keeps one place for each person in the list: three entries without a usable name give
// three nulls and are not dropped. Anything that is not a list gives an empty array.
TEST(PeopleNames, Cases) {
    struct Row { const char* name; Json people, want; };
    const Row rows[] = {
        {"names in order", Json::parse(R"([{"name":"Ann"},{"name":"Ed"}])"), Json::parse(R"(["Ann","Ed"])")},
        {"no name, or not a text, is null", Json::parse(R"([{"id":"x"},{"name":5},"Vi"])"), Json::parse("[null,null,null]")},
        {"not a list", Json::parse(R"({"name":"Ann"})"), Json::array()},
        {"missing", Json(), Json::array()},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(transfer::people_names(r.people), r.want);
    }
}

// Decides by the path alone, without a folder on disk. `workspace` files are the ones an import
// replaces, `extra` files are added only where the name is free, and `skip` is not written.
TEST(PlaceEntry, Whitelist) {
    using transfer::Placement;
    struct Row { const char* path; Placement want; };
    // Folder names are matched exactly but extensions are not: "Documents/d.PDF" is accepted,
    // "invoices/y.pdf" is skipped. Below backups any depth will do, yet the bare name "backups" is
    // skipped, and a blank in a template's name rules it out.
    const Row rows[] = {
        {"vault.json", Placement::workspace},          {"data/shared.bin", Placement::workspace},
        {"data/x.BIN", Placement::workspace},          {"data/sub/x.bin", Placement::skip},
        {"data/x.json", Placement::skip},              {"log/audit.log", Placement::workspace},
        {"log/audit.txt", Placement::skip},            {"templates/tpl-1.bin", Placement::workspace},
        {"templates/tpl-1.zip", Placement::skip},      {"templates/tpl 1.bin", Placement::skip},
        {"media/library.bin", Placement::workspace},   {"media/thumbs/x.bin", Placement::skip},
        {"media/not-an-id.png", Placement::skip},      {"backups/a/b/c", Placement::extra},
        {"backups", Placement::skip},                  {"Invoices/x/y.pdf", Placement::extra},
        {"Invoices/y.txt", Placement::skip},           {"invoices/y.pdf", Placement::skip},
        {"Documents/d.PDF", Placement::extra},         {"invoices.json", Placement::skip},
        {"tarnwick-export.json", Placement::skip},     {"Exports/x.zip", Placement::skip},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.path);
        EXPECT_EQ(transfer::place_entry(r.path), r.want);
    }
}

}  // namespace
}  // namespace tarnwick::main
