/*
 * Checks the command table and what the dispatcher does with it: which names it accepts, that each
 * command answers, on which thread, and with which sentence. All tests but the first run on the
 * harness, which gives each test its own data folder and puts the replaced services back
 * afterwards. Calls within one test share that folder, so their order matters. Writing vault.json
 * turns the folder from plain to protected, and the calls after it get different answers.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "command_harness.hpp"
#include "main/commands.hpp"

namespace tarnwick::main {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using webview::Headers;
using webview::Json;
using webview::Payload;
using testing::write_text;

// Adding, removing or moving a command means changing the totals here. A name shorter than 7 or
// longer than 21 characters also fails, as does an entry without a body.
TEST(CommandTable, FortyNamesInThreeKinds) {
    const auto table = command_table();
    ASSERT_EQ(table.size(), 40u);
    std::set<std::string_view> names;
    // Indexed by the value of RunKind, which must therefore stay within 0 to 2.
    int counts[3] = {};
    for (const auto& c : table) {
        names.insert(c.name);
        counts[static_cast<int>(c.kind)]++;
        EXPECT_GE(c.name.size(), 7u) << c.name;
        EXPECT_LE(c.name.size(), 21u) << c.name;
        EXPECT_NE(c.body, nullptr) << c.name;
    }
    // The set drops duplicates, so 40 entries with a repeated name would leave fewer than 40 here.
    EXPECT_EQ(names.size(), 40u);
    // import_workspace runs off the window's thread: it can take as long as unpacking the zip.
    EXPECT_EQ(counts[static_cast<int>(RunKind::inline_body)], 11);
    // The three counts add up to the table's size, 11 + 10 + 19 = 40, so moving a command to
    // another kind changes two of them.
    EXPECT_EQ(counts[static_cast<int>(RunKind::sync_wrapper)], 10);
    EXPECT_EQ(counts[static_cast<int>(RunKind::task)], 19);
}

class Dispatch : public CommandHarness {};

// Each name is one small step from a real one: other capitals, a blank at either end, a character
// too many or too few. The harness also checks that a refused call was not answered.
TEST_F(Dispatch, NamesMatchExactly) {
    const char* not_commands[] = {
        "Load_data", "LOAD_DATA", "load_data ", " load_data", "load_datax", "load_dat", "load-data",
        "", "load", "media_thumb_put_", "vault_change_passwordx",
    };
    for (const char* name : not_commands) {
        SCOPED_TRACE(name);
        EXPECT_EQ(run(name), "not found");
    }
    // A NUL after a command name is one byte too many, not the end of the name.
    EXPECT_EQ(run(std::string("data_path\0", 10), Payload::of_json(Json::object())), "not found");
    // The same name without the NUL is found, so the refusal above is due to that one extra byte.
    EXPECT_EQ(run("data_path"), "json: \"" + (data / "invoices.json").string() + "\"");
}

// Whatever the page sends, every command answers exactly once (the harness fails on no answer).
TEST_F(Dispatch, EveryCommandAnswersOnceWhateverThePayload) {
    // An object without keys, a default-constructed value, an empty list and a raw body. Commands
    // that need arguments have to refuse all of these with an answer, not with silence.
    const Payload payloads[] = {Payload::of_json(Json::object()), Payload::of_json(Json()),
                                Payload::of_json(Json::array()), Payload::of_raw({'P', 'K'})};
    // The folder is not emptied between calls, so each command also meets whatever the earlier
    // ones left there.
    for (const auto& command : command_table()) {
        for (const auto& payload : payloads) {
            SCOPED_TRACE(std::string(command.name));
            auto d = dispatch(std::string(command.name), payload);
            // Empty when the name was not found or no answer came within 10 seconds. The promise
            // behind it takes one value, so a second answer reaching the harness would throw.
            ASSERT_TRUE(d.has_value());
        }
    }
}

// The harness notes the thread inside the responder, so this compares the thread that gave the
// answer, not the one that asked.
TEST_F(Dispatch, TasksAnswerFromAWorkerOthersBeforeReturning) {
    const auto here = std::this_thread::get_id();
    for (const auto& command : command_table()) {
        SCOPED_TRACE(std::string(command.name));
        auto d = dispatch(std::string(command.name), Payload::of_json(Json::object()));
        ASSERT_TRUE(d.has_value());
        // Holds in both directions: a task must not answer on this thread, and the other kinds
        // must not leave it. As no arguments are sent, a task that refuses them has to do that
        // from its worker too.
        EXPECT_EQ(d->thread == here, command.kind != RunKind::task);
    }
}

// Later commands read their arguments first: argument errors are final already.
TEST_F(Dispatch, LaterCommandsCheckArgumentsThenAnswerNotAvailable) {
    struct Row {
        const char* name;
        const char* args;
        std::string want;
    };
    // The people commands check their arguments, then need someone signed in.
    const std::string locked = "error: locked: sign in first.";
    // The pairs show the order of the checks. `vault_set_lock` with 5000 minutes gets as far as
    // the sign-in check, while -1 is no u32 and is refused before it; a `mustChange` of "yes" is
    // refused the same way. "secret" has 6 characters, under the 8 that `vault_setup` wants.
    // Deleting a template that was never stored still answers null.
    const Row rows[] = {
        {"vault_setup", R"({"name":"Ann","password":"secret"})", "error: Use at least 8 characters for the password."},
        {"vault_setup", R"({"name":"Ann"})",
         "error: invalid args `password` for command `vault_setup`: command vault_setup missing required key password"},
        {"vault_change_password", R"({"current":"a","password":"b"})", locked},
        {"vault_people", "{}", locked},
        {"vault_add_person", R"({"name":"B","role":"editor","issuers":"all","rights":{},"password":"pw"})", locked},
        {"vault_update_person", R"({"id":"p","name":"B","role":"viewer","issuers":[],"rights":null})", locked},
        {"vault_reset_password", R"({"id":"p","password":"pw"})", locked},
        {"vault_reset_password", R"({"id":"p","password":"pw","mustChange":"yes"})",
         "error: invalid args `mustChange` for command `vault_reset_password`: invalid type: string \"yes\", "
         "expected a boolean"},
        {"vault_remove_person", R"({"id":"p"})", locked},
        {"vault_new_recovery", "{}", locked},
        {"vault_set_lock", R"({"minutes":5000})", locked},
        {"vault_set_lock", R"({"minutes":-1})",
         "error: invalid args `minutes` for command `vault_set_lock`: invalid value: integer `-1`, expected u32"},
        {"export_data", R"({"kind":"workspace","pdfs":true,"backups":false,"stamp":"2026-01-02-1200"})",
         R"(json: "Tarnwick workspace 2026-01-02-1200.zip")"},
        {"export_data", R"({"kind":"workspace","pdfs":1,"backups":false,"stamp":""})",
         "error: invalid args `pdfs` for command `export_data`: invalid type: integer `1`, expected a boolean"},
        {"backup_now", R"({"stamp":"2026-01-02-1200"})", R"(json: "backups/before-import-2026-01-02-1200")"},
        {"read_template", R"({"id":"a.b"})", "error: Invalid template id."},
        {"delete_template", R"({"id":"tpl-1","day":"2026-01-02"})", "json: null"},
        {"media_add", "{}", "error: Expected file contents."},
        {"ai_mask", "{}", "error: The AI background removal is not installed on this computer."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " " + r.args);
        EXPECT_EQ(run(r.name, r.args), r.want);
    }
    // The same four bytes get three answers: `import_workspace` tries to read them as a zip file
    // and fails, `add_pdf` answers true, and `save_template` stops at the template id, since the
    // call is sent without headers.
    EXPECT_EQ(run_raw("import_workspace", "PK\3\4"), "error: That is not a readable zip file.");
    EXPECT_EQ(run_raw("add_pdf", "PK\3\4"), "json: true");
    EXPECT_EQ(run_raw("save_template", "PK\3\4"), "error: Invalid template id.");
    // Without extras the picture is not even measured.
    EXPECT_EQ(run_raw("ai_mask", std::string(1024 * 1024 * 4, '\0')),
              "error: The AI background removal is not installed on this computer.");
}

// A plain folder's answer has `protected` alone; `error` and `signedIn` appear once there is a
// vault.json.
TEST_F(Dispatch, VaultStatusOfAPlainFolder) {
    EXPECT_EQ(run("vault_status"), R"(json: {"protected":false})");
    // Any vault.json makes the folder protected; one that cannot be used says why.
    write_text(data / "vault.json", "{}");
    EXPECT_EQ(run("vault_status"),
              R"(json: {"error":"This data folder was protected by a newer version of Tarnwick.","protected":true,"signedIn":null})");
}

// `reason` may be left out, but when it is sent it must be a string, even with nobody signed in to
// lock out.
TEST_F(Dispatch, VaultLockWithNobodySignedInIsNull) {
    EXPECT_EQ(run("vault_lock", R"({"reason":"idle"})"), "json: null");
    EXPECT_EQ(run("vault_lock"), "json: null");
    EXPECT_EQ(run("vault_lock", R"({"reason":7})"),
              "error: invalid args `reason` for command `vault_lock`: invalid type: integer `7`, expected a string");
}

TEST_F(Dispatch, ListTemplates) {
    EXPECT_EQ(run("list_templates"), "json: []");   // not even a data folder yet
    std::filesystem::create_directories(data);
    EXPECT_EQ(run("list_templates"), "json: []");
    // Only "does not exist" is an empty list; a failure to look is an error.
    files::seam::reset({2, files::seam::Fault::fail_once, EIO});
    // The sentence names the folder that was being looked at and ends with the system's text for
    // EIO, the error set just above.
    EXPECT_EQ(run("list_templates"),
              "error: Could not read " + (data / "templates").string() + ": Input/output error.");
    // Clears the fault so that the calls below meet the real file system again.
    files::seam::reset();
    std::filesystem::create_directories(data / "templates");
    EXPECT_EQ(run("list_templates"), "json: []");
    // With the folder gone, a plain data folder would answer an empty list again, so the refusal
    // below can only come from vault.json.
    std::filesystem::remove(data / "templates");
    write_text(data / "vault.json", "{}");
    EXPECT_EQ(run("list_templates"), "error: locked: sign in first.");
}

// The steps run in this order: read the arguments, answer null if the folder is plain, check the
// entry, then ask for someone signed in.
TEST_F(Dispatch, LogEvent) {
    // A plain folder has no log: nothing is checked.
    EXPECT_EQ(run("log_event", R"({"action":"","target":"","detail":null})"), "json: null");
    EXPECT_EQ(run("log_event", R"({"action":"Bad Action!","target":"x","detail":{}})"), "json: null");
    // `detail` may be null but its key has to be there, and that is checked in a plain folder too.
    EXPECT_EQ(run("log_event", R"({"action":"invoice.add","target":"x"})"),
              "error: invalid args `detail` for command `log_event`: command log_event missing required key detail");
    // Has to come after the calls above, which expect a plain folder.
    write_text(data / "vault.json", "{}");
    // Protected and nobody signed in: the checks come first, then the lock.
    EXPECT_EQ(run("log_event", R"({"action":"","target":"","detail":null})"), "error: Invalid log entry.");
    // This entry passes the checks that the empty action failed, and so gets as far as the lock.
    EXPECT_EQ(run("log_event", R"({"action":"invoice.paid","target":"INV-1","detail":null})"),
              "error: locked: sign in first.");
}

}  // namespace
}  // namespace tarnwick::main
