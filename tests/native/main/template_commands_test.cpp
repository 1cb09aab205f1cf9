#include "main/template_commands.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/template_paths.hpp"
#include "vault/activity_log.hpp"
#include "vault/signin.hpp"
#include "vault/template_store.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

class TemplateCommandsBase : public CommandHarness {
protected:
    std::string save(const std::string& id, const std::string& body, const std::string& day = "2026-03-01") {
        Headers headers;
        headers.add("x-template-id", id);
        headers.add("x-day", day);
        return run_raw("save_template", body, std::move(headers));
    }
    /// The package as text, or the error answer.
    std::string read(const std::string& id) {
        auto d = dispatch("read_template", Payload::of_json(Json{{"id", id}}));
        if (!d) return "not answered";
        if (d->answer.kind != Answer::Kind::raw) return show(d->answer);
        return std::string(d->answer.bytes.begin(), d->answer.bytes.end());
    }
    std::string remove(const std::string& id, const std::string& day = "2026-03-01") {
        return run("delete_template", Payload::of_json(Json{{"id", id}, {"day", day}}));
    }
    std::string list() { return run("list_templates"); }
    /// A save (without a day, so it keeps no backup copy and each try runs the same operations)
    /// on a disk that is full from some operation on, moved along the save's operations until the
    /// first failure that answers is the temporary file's.
    std::string save_failing_temporary(const std::string& id, const std::string& body) {
        const std::string day;
        for (std::uint64_t at = 1; at < 100; ++at) {
            files::seam::reset({at, files::seam::Fault::fail_onward, ENOSPC});
            std::string answer = save(id, body, day);
            files::seam::reset();
            if (answer.ends_with(".tmp: No space left on device.") || answer == "json: null") return answer;
        }
        return "no operation wrote a temporary";
    }

    fs::path templates = data / "templates";
    fs::path backups = data / "backups" / "templates";
};

class PlainTemplates : public TemplateCommandsBase {};

TEST_F(PlainTemplates, IdRule) {
    struct Row { const char* name; std::string id; bool valid; };
    const Row rows[] = {
        {"page record id", "tpl-lq8x2a1k93", true},
        {"every kind of character", "A_b-9", true},
        {"80 characters", std::string(80, 'a'), true},
        {"empty", "", false},
        {"81 characters", std::string(81, 'a'), false},
        {"dot", "a.b", false},
        {"space", "a b", false},
        {"non-ASCII letter", "ä", false},
        {"leaves the folder", "../x", false},
        {"sub folder", "a/b", false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(templates::is_valid_id(r.id), r.valid);
        if (r.valid) {
            EXPECT_EQ(save(r.id, "PK-" + r.id), "json: null");
            EXPECT_EQ(read(r.id), "PK-" + r.id);
            EXPECT_EQ(remove(r.id), "json: null");
            EXPECT_FALSE(fs::exists(templates / (r.id + ".zip")));
        } else {
            EXPECT_EQ(save(r.id, "PK"), "error: Invalid template id.");
            EXPECT_EQ(read(r.id), "error: Invalid template id.");
            EXPECT_EQ(remove(r.id), "error: Invalid template id.");
        }
    }
    EXPECT_EQ(run_raw("save_template", "PK"), "error: Invalid template id.");   // no header at all
    EXPECT_EQ(list(), "json: []");
    EXPECT_FALSE(fs::exists(data / "x"));
}

TEST_F(PlainTemplates, BodyChecks) {
    const std::string limit(52'428'800, 'z');
    struct Row { const char* name; std::string body; std::string want; };
    const Row rows[] = {
        {"exactly 50 MiB", "PK" + limit.substr(2), "json: null"},
        {"one byte more", "PK" + limit.substr(1), "error: The template is larger than 50 MB."},
        {"too large is checked before the signature", limit + "z", "error: The template is larger than 50 MB."},
        {"empty", "", "error: That is not a zip file."},
        {"one byte", "P", "error: That is not a zip file."},
        {"other signature", "PX\3\4", "error: That is not a zip file."},
        {"lower case", "pk\3\4", "error: That is not a zip file."},
        {"PK and garbage is the page's business", "PK garbage", "json: null"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        fs::remove_all(templates);
        EXPECT_EQ(save("t", r.body), r.want);
        EXPECT_EQ(fs::exists(templates / "t.zip"), r.want == "json: null");
        if (r.want == "json: null") {
            EXPECT_EQ(fs::file_size(templates / "t.zip"), r.body.size());
        }
    }
    Headers headers;
    headers.add("x-template-id", "t");
    EXPECT_EQ(run("save_template", Payload::of_json(Json::object()), headers), "error: Expected file contents.");
    // Arguments of the JSON commands are the dispatcher's.
    EXPECT_EQ(run("read_template", R"({"id":5})"),
              "error: invalid args `id` for command `read_template`: invalid type: integer `5`, expected a string");
    EXPECT_EQ(run("delete_template", R"({"id":"t"})"),
              "error: invalid args `day` for command `delete_template`: command delete_template missing required key "
              "day");
}

TEST_F(PlainTemplates, Listing) {
    EXPECT_EQ(list(), "json: []");   // no data folder either
    fs::create_directories(templates / "folder.d");
    for (const char* name : {"tpl-b.zip", "Shop.ZIP", "a.Zip", "My design 1.0.zip", "x.zip.tmp", "noext", ".zip",
                             "Other.BIN", "sealed.bin", "\xff.zip"})
        write_text(templates / name, "PK");
    EXPECT_EQ(list(), R"(json: ["Shop","a","tpl-b"])");
    EXPECT_EQ(read("Shop"), "error: Could not read " + (templates / "Shop.zip").string() + ": No such file or directory.");
    EXPECT_EQ(read("a"), "error: Could not read " + (templates / "a.zip").string() + ": No such file or directory.");
    EXPECT_EQ(read("tpl-b"), "PK");
}

// An unreadable templates folder must never look like "no templates": the page would offer to
// make new ones over them.
TEST_F(PlainTemplates, AFolderThatCannotBeReadIsAnError) {
    fs::create_directories(data);
    write_text(templates, "not a folder");
    EXPECT_EQ(list(), "error: Could not read " + templates.string() + ": Not a directory.");
    files::seam::reset({2, files::seam::Fault::fail_once, EACCES});   // 1: vault.json, 2: templates
    fs::remove(templates);
    EXPECT_EQ(list(), "error: Could not read " + templates.string() + ": Permission denied.");
}

TEST_F(PlainTemplates, OneBackupPerDayKeepsTheFirstReplacedVersion) {
    EXPECT_EQ(save("t", "PK v1", "2026-03-01"), "json: null");   // first save: nothing replaced
    EXPECT_FALSE(fs::exists(backups));
    EXPECT_EQ(save("t", "PK v2", "2026-03-01"), "json: null");
    EXPECT_EQ(save("t", "PK v3", "2026-03-01"), "json: null");
    EXPECT_EQ(save("t", "PK v4", "2026/03/02 x"), "json: null");   // only digits and "-" count
    EXPECT_EQ(save("t", "PK v5", ""), "json: null");               // no day, no copy
    EXPECT_EQ(remove("t", "2026-03-03"), "json: null");
    EXPECT_EQ(snapshot(backups), (std::map<std::string, std::string>{
                                     {"t-2026-03-01.zip", "PK v1"}, {"t-20260302.zip", "PK v3"}, {"t-2026-03-03.zip", "PK v5"}}));
    EXPECT_EQ(list(), "json: []");
}

TEST_F(PlainTemplates, FailuresKeepTheOldPackage) {
    EXPECT_EQ(remove("never-saved"), "json: null");
    ASSERT_EQ(save("t", "PK old"), "json: null");

    const std::string failed = save_failing_temporary("t", "PK new");
    EXPECT_TRUE(failed.starts_with("error: Could not write " + (templates / "t.zip.").string())) << failed;
    EXPECT_EQ(read("t"), "PK old");
    // A folder at the temporary's plain name does not stand in the way: each write names its own.
    fs::create_directories(templates / "t.zip.tmp");
    EXPECT_EQ(save("t", "PK newer"), "json: null");
    EXPECT_EQ(read("t"), "PK newer");
    fs::remove(templates / "t.zip.tmp");

    fs::create_directories(templates / "d.zip" / "inside");
    EXPECT_EQ(remove("d"), "error: Could not delete " + (templates / "d.zip").string() + ": Is a directory.");

    TempFolder other;
    services().data_folder = [&] { return other / "data"; };
    fs::create_directories(other / "data");
    write_text(other / "data" / "templates", "a file");
    EXPECT_EQ(save("t", "PK"), "error: Could not create " + (other / "data" / "templates").string() + ": Not a directory.");
}

// A disk fault at any file operation of a save: an error sentence and the old package, or
// success and the new one. Never success with the old bytes, never a lost package.
TEST_F(PlainTemplates, DiskFaultAtEveryOperationOfASave) {
    ASSERT_EQ(save("t", "PK old", "2026-03-01"), "json: null");
    files::seam::reset();
    ASSERT_EQ(save("t", "PK old", "2026-03-02"), "json: null");
    const std::uint64_t operations = files::seam::count();
    ASSERT_GT(operations, 5u);
    for (std::uint64_t at = 1; at <= operations; ++at) {
        SCOPED_TRACE("operation " + std::to_string(at));
        fs::remove_all(backups);
        files::seam::reset({at, files::seam::Fault::fail_once, ENOSPC});
        const std::string answer = save("t", "PK new", "2026-03-03");
        files::seam::reset();
        if (answer == "json: null") {
            EXPECT_EQ(read("t"), "PK new");
            ASSERT_EQ(save("t", "PK old", "2026-03-03"), "json: null");
        } else {
            // A failure to examine vault.json counts as protected: nobody is signed in there.
            EXPECT_TRUE(answer.rfind("error: Could not ", 0) == 0 || answer == "error: locked: sign in first.") << answer;
            // Only the folder flush after the rename (the last operation) fails with the new
            // bytes already in place: reported, since they may not survive a power loss.
            EXPECT_EQ(read("t"), at == operations ? "PK new" : "PK old");
            if (at == operations) {
                ASSERT_EQ(save("t", "PK old", "2026-03-03"), "json: null");
            }
        }
    }
}

class ProtectedTemplates : public TemplateCommandsBase {
protected:
    ProtectedTemplates() { forget(); }
    ~ProtectedTemplates() override { forget(); }
    static void forget() {
        vault::signin_failures().reset();
        auto gone = lock_sign_in().take();
    }
    void sign_in(std::size_t person, const std::string& password) {
        ASSERT_EQ(run("vault_unlock", Payload::of_json(Json{{"person", made.id_of(person)}, {"password", password}}))
                      .substr(0, 6),
                  "json: ");
    }
    // "action name target" of every template entry in the log, read with the vault's own keys.
    std::vector<std::string> template_entries() {
        std::vector<std::string> out;
        const Json report = vault::read_activity_log(data, *made.keys);
        EXPECT_EQ(report["ok"], true);
        for (const Json& e : report["entries"]) {
            const std::string action = e["action"].get<std::string>();
            if (action.rfind("template.", 0) != 0) continue;
            EXPECT_EQ(e["detail"], Json::object());
            out.push_back(action + " " + e["user"]["name"].get<std::string>() + " " + e["target"].get<std::string>());
        }
        return out;
    }
    fs::path sealed(const std::string& id) { return templates / (id + ".bin"); }

    TestVault made = make_test_vault(data, [] {
        auto people = usual_people();
        people.push_back({"Mo", "editor", "all", Json{{"manageTemplates", true}}, "mo-password"});
        return people;
    }());
};

TEST_F(ProtectedTemplates, NobodySignedInIsLocked) {
    const auto before = snapshot(data);
    EXPECT_EQ(list(), "error: locked: sign in first.");
    EXPECT_EQ(read("t"), "error: locked: sign in first.");
    EXPECT_EQ(save("t", "PK"), "error: locked: sign in first.");
    EXPECT_EQ(remove("t"), "error: locked: sign in first.");
    EXPECT_EQ(read("a.b"), "error: Invalid template id.");   // the id is checked first
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(ProtectedTemplates, SavedSealedReadBackAndLogged) {
    sign_in(0, "ann-password");
    EXPECT_EQ(list(), "json: []");
    EXPECT_EQ(save("tpl-1", "PK secret canary"), "json: null");
    EXPECT_EQ(save("tpl-2", "PK two"), "json: null");
    EXPECT_FALSE(fs::exists(templates / "tpl-1.zip"));
    EXPECT_EQ(read_text(sealed("tpl-1")).find("canary"), std::string::npos);
    EXPECT_EQ(read("tpl-1"), "PK secret canary");
    write_text(templates / "plain.zip", "PK");   // a plain package is not a template here
    write_text(templates / "Shop.BIN", "x");     // the sealed extension is lower case only
    EXPECT_EQ(list(), R"(json: ["tpl-1","tpl-2"])");
    EXPECT_EQ(remove("tpl-2"), "json: null");
    EXPECT_EQ(remove("never-saved"), "json: null");   // still logged
    EXPECT_EQ(list(), R"(json: ["tpl-1"])");
    EXPECT_EQ(template_entries(), (std::vector<std::string>{"template.save Ann tpl-1", "template.save Ann tpl-2",
                                                           "template.delete Ann tpl-2",
                                                           "template.delete Ann never-saved"}));
    auto sealed_ids = vault::list_sealed_templates(data);
    ASSERT_TRUE(sealed_ids);
    EXPECT_EQ(*sealed_ids, std::vector<std::string>{"tpl-1"});
}

TEST_F(ProtectedTemplates, ChangingNeedsTheRight) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("t", "PK by Ann"), "json: null");
    struct Row { const char* name; std::size_t person; const char* password; bool may_change; };
    const Row rows[] = {
        {"editor without manageTemplates", 1, "ed-password", false},
        {"viewer (no signing key)", 2, "vi-password", false},
        {"editor granted manageTemplates", 3, "mo-password", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        sign_in(r.person, r.password);
        EXPECT_EQ(list(), R"(json: ["t"])");
        EXPECT_EQ(read("t"), "PK by Ann");
        const auto before = snapshot(templates);
        const std::string want = r.may_change ? "json: null" : "error: You don't have the right to change templates.";
        EXPECT_EQ(save("u", "PK"), want);
        EXPECT_EQ(remove("t"), want);
        if (!r.may_change) {
            EXPECT_EQ(snapshot(templates), before);
        }
    }
    EXPECT_EQ(template_entries(),
              (std::vector<std::string>{"template.save Ann t", "template.save Mo u", "template.delete Mo t"}));
}

TEST_F(ProtectedTemplates, TamperedFilesAreRefused) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("a", "PK a"), "json: null");
    ASSERT_EQ(save("b", "PK b"), "json: null");
    const std::string good = read_text(sealed("a"));
    struct Row { const char* name; std::string content; std::string want; };
    std::string flipped = good;
    // Another valid base64 letter well inside the data: the envelope still parses, the bytes differ.
    char& letter = flipped[flipped.find("\"data\":\"") + 12];
    letter = letter == 'A' ? 'B' : 'A';
    const Row rows[] = {
        {"not an envelope", "PK plain zip", "error: A template is damaged."},
        {"one letter of the data changed", flipped, "error: A template was changed outside the app, so it is not trusted."},
        {"another template's file", read_text(sealed("b")),
         "error: A template was changed outside the app, so it is not trusted."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        write_text(sealed("a"), r.content);
        EXPECT_EQ(read("a"), r.want);
    }
    fs::remove(sealed("a"));
    EXPECT_EQ(read("a"), "error: Could not read " + sealed("a").string() + ": No such file or directory.");
}

TEST_F(ProtectedTemplates, SealedBackupsAndFailedWrites) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("t", "PK v1", "2026-03-01"), "json: null");
    const std::string first = read_text(sealed("t"));
    ASSERT_EQ(save("t", "PK v2", "2026-03-01-1230-extra"), "json: null");   // the day keeps 10 characters
    ASSERT_EQ(save("t", "PK v3", "2026-03-01"), "json: null");
    EXPECT_EQ(snapshot(backups), (std::map<std::string, std::string>{{"t-2026-03-01.bin", first}}));

    // A failed write answers its sentence, keeps the old file and logs nothing.
    const std::string current = read_text(sealed("t"));
    const std::string failed = save_failing_temporary("t", "PK v4");
    EXPECT_TRUE(failed.starts_with("error: Could not write " + (templates / "t.").string())) << failed;
    EXPECT_EQ(read_text(sealed("t")), current);
    EXPECT_EQ(read("t"), "PK v3");
    fs::remove(sealed("t"));
    fs::create_directories(sealed("t") / "inside");
    EXPECT_EQ(remove("t"), "error: Could not delete " + sealed("t").string() + ": Is a directory.");
    EXPECT_EQ(template_entries(), (std::vector<std::string>{"template.save Ann t", "template.save Ann t", "template.save Ann t"}));
}

// A disk fault at any file operation of a protected save: success with the new package, or an
// error with the old sealed file and no activity entry. Only the folder flush after the rename
// leaves the new file in place, and then the answer still says it may not have been kept.
TEST_F(ProtectedTemplates, DiskFaultAtEveryOperationOfASave) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("t", "PK old"), "json: null");
    const std::string old_file = read_text(sealed("t"));
    files::seam::reset();
    ASSERT_EQ(save("t", "PK old"), "json: null");
    const std::uint64_t operations = files::seam::count();
    const std::string flush_failed = "error: Could not write " + sealed("t").string() + ": No space left on device.";
    std::size_t failures = 0;
    for (std::uint64_t at = 1; at <= operations; ++at) {
        SCOPED_TRACE("operation " + std::to_string(at));
        write_text(sealed("t"), old_file);
        const std::size_t logged = template_entries().size();
        files::seam::reset({at, files::seam::Fault::fail_once, ENOSPC});
        const std::string answer = save("t", "PK new", "2026-03-0" + std::to_string(at % 10));
        files::seam::reset();
        if (answer == "json: null") {
            EXPECT_EQ(read("t"), "PK new");
            continue;
        }
        ++failures;
        EXPECT_EQ(template_entries().size(), logged) << answer;
        if (answer == flush_failed) {
            EXPECT_EQ(read("t"), "PK new");
        } else {
            EXPECT_EQ(read_text(sealed("t")), old_file) << answer;
        }
    }
    EXPECT_GE(failures, 4u);   // vault.json, the temporary file, its flush, the rename, ...
}

// A viewer holds the shared key but no signing key: with a vault.json edited to trust the
// viewer's own key, a template it sealed itself would otherwise pass as written by the app.
TEST_F(ProtectedTemplates, AnEditedVaultDoesNotMakeTemplatesTrusted) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("t", "PK"), "json: null");
    Json edited = read_json(data / "vault.json");
    edited["public"]["signingNext"] = vault::base64_encode(vault::new_signing_key().public_key);
    write_json(data / "vault.json", edited);
    EXPECT_EQ(read("t"), "error: vault.json was changed outside the app, so it is not trusted.");
}

// Another copy of the program removed a person, which replaced the keys this copy's sign-in
// holds: reading, saving and deleting say so truthfully, drop the stale keys (the page goes back
// to sign-in) and write nothing; a template is never sealed with keys that no longer open it.
TEST_F(ProtectedTemplates, KeysReplacedByAnotherCopySendBackToSignIn) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save("tpl-1", "PK one"), "json: null");
    struct Row {
        const char* name;
        std::function<std::string()> act;
    };
    const Row rows[] = {
        {"read", [&] { return read("tpl-1"); }},
        {"save", [&] { return save("tpl-1", "PK stale"); }},
        {"save a new one", [&] { return save("tpl-2", "PK stale"); }},
        {"delete", [&] { return remove("tpl-1"); }},
    };
    std::vector<vault::SignInStatePtr> stale;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        sign_in(3, "mo-password");
        stale.push_back(lock_sign_in().take());
    }
    sign_in(0, "ann-password");   // the other copy
    ASSERT_EQ(run("vault_remove_person", Payload::of_json(Json{{"id", made.id_of(2)}})), "json: null");
    const auto before = snapshot(data);
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(rows[n].name);
        lock_sign_in().store(std::move(stale[n]));
        EXPECT_EQ(rows[n].act(), "error: locked: Your keys were replaced in another copy of Tarnwick, so sign in again.");
        EXPECT_EQ(lock_sign_in().person_in(data), nullptr);
        EXPECT_EQ(snapshot(data), before);
    }
    sign_in(3, "mo-password");
    EXPECT_EQ(read("tpl-1"), "PK one");
}

}  // namespace
}  // namespace tarnwick::main
