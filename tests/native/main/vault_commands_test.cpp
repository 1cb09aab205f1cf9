/*
 * Drives the sign-in, locking, activity-log and rights commands through the command harness,
 * against a test vault written to the harness's data folder. Unlocking runs the real command, the
 * status command tells who is signed in afterwards, and the log is read straight from disk with
 * the vault's own keys, so a test sees both the answer and what was stored. The signed-in person
 * and the count of failures live outside the fixture, so they are cleared before and after a test.
 * Several tests loop over rows that share one vault, so state and log lines carry over from row to
 * row.
 */
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "main/command_harness.hpp"
#include "main/folder_lock.hpp"
#include "main/sign_in_lock.hpp"
#include "vault/activity_log.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
using std::chrono::seconds;

class VaultCommands : public CommandHarness {
protected:
    // The members are built before this body runs, so the vault is already on disk when the state
    // left by an earlier test is dropped.
    VaultCommands() { forget_everything(); }
    ~VaultCommands() override { forget_everything(); }

    // The access object is a temporary, so the lock is free again at the end of the statement,
    // while the state taken out of it lives until the function returns.
    static void forget_everything() {
        vault::signin_failures().reset();
        auto gone = lock_sign_in().take();
    }

    std::string unlock(const std::string& person, const std::string& password) {
        return run("vault_unlock", Payload::of_json(Json{{"person", person}, {"password", password}}));
    }
    // Asks through the status command, so the answer also depends on the folder that data names at
    // that moment. A null signedIn becomes "nobody", which no test person has as an id.
    std::string signed_in_id() {
        auto d = dispatch("vault_status", Payload::of_json(Json::object()));
        const Json& who = d->answer.value["signedIn"];
        return who.is_null() ? "nobody" : who["id"].get<std::string>();
    }
    // The log's entries as "action user-name target", read with the vault's own keys.
    std::vector<std::string> log_lines(const fs::path& folder) {
        std::vector<std::string> out;
        // The keys come from the test vault and not from the signed-in state, so the log can be
        // read when nobody, or somebody without the right to read it, is signed in.
        const Json report = vault::read_activity_log(folder, *made.keys);
        EXPECT_EQ(report["ok"], true) << json::dump_compact(report["problems"]);
        for (const Json& e : report["entries"]) {
            std::string line = e["action"].get<std::string>() + " " + e["user"]["name"].get<std::string>();
            // An empty target adds nothing, and neither does an empty object as detail. A null
            // detail is not an empty object and shows up as "null", as in "invoice.paid Ed INV-1
            // null".
            if (!e["target"].get<std::string>().empty()) line += " " + e["target"].get<std::string>();
            if (e["detail"] != Json::object()) line += " " + json::dump_compact(e["detail"]);
            out.push_back(line);
        }
        return out;
    }

    // Must stay declared before the ids, because members are initialised in this order and the ids
    // are read from it.
    TestVault made = make_test_vault(data);
    const std::string ann = made.id_of(0), ed = made.id_of(1), vi = made.id_of(2);
};

TEST_F(VaultCommands, UnlockAnswersTheProfileAndLogsIt) {
    const std::string answer = unlock(ann, "ann-password");
    // Sixteen characters reach just to the first letter of the admin flag: six for "json: " and
    // ten for the start of the object. The rest of the profile may change without breaking this
    // check.
    ASSERT_EQ(answer.substr(0, 16), R"(json: {"admin":t)") << answer;
    EXPECT_EQ(signed_in_id(), ann);
    // Signing in again without locking replaces Ann. The log expected below has no signout line
    // between the two entries, so the replacement itself writes nothing more.
    EXPECT_EQ(unlock("recovery", made.recovery_code).substr(0, 16), R"(json: {"admin":t)");
    EXPECT_EQ(signed_in_id(), "recovery");
    EXPECT_EQ(log_lines(data), (std::vector<std::string>{"signin Ann", "signin.recovery Recovery key"}));
    const Json status = dispatch("vault_status", Payload::of_json(Json::object()))->answer.value;
    EXPECT_EQ(status["signedIn"]["name"], "Recovery key");
    EXPECT_EQ(status["lockMinutes"], 15);
    EXPECT_EQ(status["people"].size(), 3u);
}

TEST_F(VaultCommands, RefusedSignIns) {
    struct Row {
        const char* name;
        std::string person, password, want, logged;
    };
    // An unknown person has no name to log, so the entry carries the id that was given. Ed's
    // failure and the recovery key's are logged under their names.
    const Row rows[] = {
        {"wrong password", ed, "nope", "error: Wrong password.", "signin.failed Ed"},
        {"unknown person", "p-0123456789ab", "ed-password", "error: Unknown person.", "signin.failed p-0123456789ab"},
        {"wrong recovery key", "recovery", "AAAA", "error: That recovery key is not right.", "signin.failed Recovery key"},
    };
    std::vector<std::string> want_log;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(unlock(r.person, r.password), r.want);
        want_log.push_back(r.logged);
    }
    // All three kinds of refusal add to the same count, including the unknown person and the
    // recovery key.
    EXPECT_EQ(vault::signin_failures().count(), 3u);
    EXPECT_EQ(signed_in_id(), "nobody");
    EXPECT_EQ(log_lines(data), want_log);
    // The missing key is answered even though "p-1" is not a person of this vault, so the
    // arguments are judged before the person is looked up.
    EXPECT_EQ(run("vault_unlock", R"({"person":"p-1"})"),
              "error: invalid args `password` for command `vault_unlock`: command vault_unlock missing required key password");
    // Without vault.json the right password gets the system's reason for the failed read, not a
    // password error.
    fs::remove(data / "vault.json");
    EXPECT_EQ(unlock(ann, "ann-password"), "error: Could not read the vault: No such file or directory.");
}

TEST_F(VaultCommands, FailuresWaitLongerAndASuccessResetsTheWait) {
    // Nine failures give six waits: the first three attempts go ahead at once, and attempts four
    // to nine wait 1, 2, 4, 8, 16 and 30 seconds. Doubling would make the last one 32, so 30 is
    // the cap.
    for (int i = 0; i < 9; ++i) EXPECT_EQ(unlock(ed, "wrong"), "error: Wrong password.");
    EXPECT_EQ(*sleeper.waits, (std::vector<seconds>{seconds(1), seconds(2), seconds(4), seconds(8), seconds(16), seconds(30)}));
    // The wait comes before the attempt, also before a right one; a success resets it for everybody.
    EXPECT_EQ(unlock(vi, "vi-password").substr(0, 6), "json: ");
    EXPECT_EQ(sleeper.waits->back(), seconds(30));
    // Emptied so that a wait recorded from here on can come only from the attempt below. Ed made
    // the failures and Vi the success, so an empty list shows that the count is not kept per
    // person.
    sleeper.waits->clear();
    EXPECT_EQ(unlock(ed, "wrong"), "error: Wrong password.");
    EXPECT_TRUE(sleeper.waits->empty());
}

TEST_F(VaultCommands, AFailedSignInKeepsWhoWasSignedIn) {
    ASSERT_EQ(unlock(ann, "ann-password").substr(0, 6), "json: ");
    // A refused attempt must leave the earlier sign-in alone, or a mistyped password would sign
    // out the person at work.
    EXPECT_EQ(unlock(ed, "wrong"), "error: Wrong password.");
    EXPECT_EQ(signed_in_id(), ann);
    ASSERT_EQ(unlock(ed, "ed-password").substr(0, 6), "json: ");
    EXPECT_EQ(signed_in_id(), ed);
}

TEST_F(VaultCommands, LockingWritesSignoutAndForgets) {
    struct Row {
        const char* name;
        const char* lock_args;   // nullptr: the window is destroyed
        std::string logged;
    };
    // The reason given is stored as the detail. A missing one is stored as an empty string, and
    // destroying the window records "close" without any arguments.
    const Row rows[] = {
        {"lock button", R"({"reason":"button"})", R"(signout Ann {"reason":"button"})"},
        {"no reason", "{}", R"(signout Ann {"reason":""})"},
        {"window destroyed", nullptr, R"(signout Ann {"reason":"close"})"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Needed in each round, because the round before ended with nobody signed in.
        ASSERT_EQ(unlock(ann, "ann-password").substr(0, 6), "json: ");
        if (r.lock_args) {
            EXPECT_EQ(run("vault_lock", r.lock_args), "json: null");
        } else {
            on_main_window_destroyed();
        }
        EXPECT_EQ(signed_in_id(), "nobody");
        // Looks at the last line alone, since the log keeps growing: each round adds a signin and
        // a signout, which makes six lines after three rounds.
        EXPECT_EQ(log_lines(data).back(), r.logged);
        EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
    }
    // With nobody signed in, locking writes nothing.
    const auto before = log_lines(data).size();
    // The size was taken after the last signout, so a line written by either of the two calls
    // below would show.
    EXPECT_EQ(run("vault_lock", R"({"reason":"idle"})"), "json: null");
    on_main_window_destroyed();
    EXPECT_EQ(log_lines(data).size(), before);
}

TEST_F(VaultCommands, ProtectedWorkspaceNeedsAPerson) {
    EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
    EXPECT_EQ(run("save_data", R"({"json":"{}","day":"2026-01-02"})"), "error: locked: sign in first.");
    ASSERT_EQ(unlock(ed, "ed-password").substr(0, 6), "json: ");
    // The answer is a JSON string that itself holds JSON text, hence the escaped quotes. An
    // editor's sign-in is enough for loading and saving.
    EXPECT_EQ(run("load_data"), R"(json: "{\"clients\":[],\"documents\":[],\"invoices\":[],\"issuers\":[],\"persons\":[],\"version\":2}")");
    EXPECT_EQ(run("save_data", R"({"json":"{}","day":"2026-01-02"})"),
              R"(json: {"changed":["shared"],"created":[],"kept":[],"removed":[]})");
    // Saving in a protected folder must not leave a plain invoices.json beside the vault.
    EXPECT_FALSE(fs::exists(data / "invoices.json"));
}

// data-location.txt now names a folder with another vault: the person signed in to the first one
// is nobody there, for every command, until the first folder is back.
TEST_F(VaultCommands, ASignInBelongsToItsVault) {
    ASSERT_EQ(unlock(ann, "ann-password").substr(0, 6), "json: ");
    const fs::path first = data;
    TestVault other = make_test_vault(tmp / "other");
    // The harness's commands follow this member, so assigning it moves them to the other vault
    // while Ann's sign-in stays in memory.
    data = other.folder;
    EXPECT_EQ(signed_in_id(), "nobody");
    EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
    EXPECT_EQ(run("vault_log"), "error: locked: sign in first.");
    EXPECT_EQ(run("log_event", R"({"action":"invoice.add","target":"x","detail":{}})"), "error: locked: sign in first.");
    // Checked directly as well, since code that asks for a right without going through a command
    // must reach the same verdict.
    auto admin = require_right(Right::admin);
    ASSERT_FALSE(admin);
    EXPECT_EQ(admin.error().message, "locked: sign in first.");
    // Refused commands leave no trace in the other vault: its log file is not even created.
    EXPECT_FALSE(fs::exists(vault::audit_log_path(other.folder)));
    // A vault.json that cannot be read is nobody's either.
    data = first;
    // Kept as text so that the very same bytes can be put back afterwards.
    const std::string kept = read_text(first / "vault.json");
    write_text(first / "vault.json", "{");
    EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
    write_text(first / "vault.json", kept);
    // Ann is back without a new unlock. Her state was held all along and merely did not count
    // while the folder's vault was another one or could not be read.
    EXPECT_EQ(signed_in_id(), ann);
    EXPECT_EQ(run("load_data"), R"(json: "{\"clients\":[],\"documents\":[],\"invoices\":[],\"issuers\":[],\"persons\":[],\"version\":2}")");
}

TEST_F(VaultCommands, LogEventWritesForTheSignedInPerson) {
    ASSERT_EQ(unlock(ed, "ed-password").substr(0, 6), "json: ");
    struct Row {
        const char* name;
        Json args;
        std::string want;
    };
    // The euro sign takes three bytes in UTF-8, so this is 100 characters but 300 bytes. It is
    // refused below, which shows that the limit on targets counts bytes.
    const std::string euro100 = [] { std::string s; for (int i = 0; i < 100; ++i) s += "\xE2\x82\xAC"; return s; }();
    // An empty pair of braces as detail makes a JSON null here, not an empty object, which is why
    // the invoice.add line ends in "null" too. The 2000 letters of the last row come to 2002 bytes
    // once JSON puts quotes round them.
    const Row rows[] = {
        {"ordinary", Json{{"action", "invoice.paid"}, {"target", "INV-1"}, {"detail", nullptr}}, "json: null"},
        // A target that tries to start a line of its own, or a detail naming another user, stays
        // inside the sealed entry of the signed-in person.
        {"target with a line end", Json{{"action", "invoice.add"}, {"target", "x\n{\"seq\":9}"}, {"detail", {}}}, "json: null"},
        {"detail naming a user", Json{{"action", "signin"}, {"target", ""}, {"detail", {{"user", {{"id", "p-x"}}}}}}, "json: null"},
        {"action too long", Json{{"action", std::string(41, 'a')}, {"target", ""}, {"detail", {}}}, "error: Invalid log entry."},
        {"target of 300 bytes", Json{{"action", "a"}, {"target", euro100}, {"detail", {}}}, "error: Invalid log entry."},
        {"detail over 2000 bytes", Json{{"action", "a"}, {"target", ""}, {"detail", std::string(2000, 'd')}}, "error: Invalid log entry."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The three refused rows must write nothing: the log compared below holds Ed's own sign-in
        // and the three accepted entries.
        EXPECT_EQ(run("log_event", Payload::of_json(r.args)), r.want);
    }
    // A null detail is stored as null.
    EXPECT_EQ(log_lines(data), (std::vector<std::string>{"signin Ed", "invoice.paid Ed INV-1 null", "invoice.add Ed x\n{\"seq\":9} null",
                                                         R"(signin Ed {"user":{"id":"p-x"}})"}));
}

TEST_F(VaultCommands, ReadingTheLog) {
    EXPECT_EQ(run("vault_log"), "error: locked: sign in first.");
    ASSERT_EQ(unlock(ed, "ed-password").substr(0, 6), "json: ");
    EXPECT_EQ(run("vault_log"), "error: Only an admin can read the activity log.");
    ASSERT_EQ(unlock(ann, "ann-password").substr(0, 6), "json: ");
    auto d = dispatch("vault_log", Payload::of_json(Json::object()));
    EXPECT_EQ(d->answer.value["ok"], true);
    // The two entries are the sign-ins of Ed and Ann. The refused reads before them were not
    // logged.
    EXPECT_EQ(d->answer.value["entries"].size(), 2u);
    // A damaged log is reported, never an error.
    write_text(vault::audit_log_path(data), read_text(vault::audit_log_path(data)) + "junk\n");
    d = dispatch("vault_log", Payload::of_json(Json::object()));
    EXPECT_EQ(json::dump_compact(d->answer.value["problems"]), R"([{"line":3,"problem":"This line is damaged."}])");
}

TEST_F(VaultCommands, RequireRight) {
    struct Row {
        const char* name;
        std::string person, password;
        Right right;
        std::string want;
    };
    // The order matters: the row for nobody has to come first, because a sign-in lasts into the
    // following rows until another one replaces it.
    const Row rows[] = {
        {"nobody", "", "", Right::admin, "locked: sign in first."},
        {"editor, admin", ed, "ed-password", Right::admin, "Only an admin can do that."},
        {"editor without the right to export", ed, "ed-password", Right::export_data, "You don't have the right to export data."},
        {"viewer given the right to export", vi, "vi-password", Right::export_data, "ok"},
        {"admin, admin", ann, "ann-password", Right::admin, "ok"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        if (!r.person.empty()) {
            ASSERT_EQ(unlock(r.person, r.password).substr(0, 6), "json: ");
        }
        auto result = require_right(r.right);
        EXPECT_EQ(result ? "ok" : result.error().message, r.want);
    }
    // Ann is still signed in here, but without vault.json the folder counts as plain and her
    // sign-in plays no part.
    fs::remove(data / "vault.json");
    EXPECT_TRUE(require_right(Right::admin));   // a plain folder needs nobody
}

// A task that needs the lock waits while the window holds it, and goes on once it is free.
TEST_F(VaultCommands, TheLockMakesCommandsTakeTurns) {
    // An optional, so that the lock can be let go in the middle of the test by resetting it.
    std::optional<SignInAccess> held(lock_sign_in());
    // Shared with the callback, so the promise stays alive for a late answer even if the test has
    // already ended on a failed check.
    auto promise = std::make_shared<std::promise<Answer>>();
    auto answered = promise->get_future();
    webview::Call call{"vault_unlock", Payload::of_json(Json{{"person", ann}, {"password", "ann-password"}}), {},
                       webview::Responder([promise](Answer a) { promise->set_value(std::move(a)); })};
    // Returns while the lock is still held, so handing over a command does not block the caller;
    // the waiting happens elsewhere.
    ASSERT_TRUE(dispatch_command(std::move(call)));
    EXPECT_EQ(answered.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    // Asked through the lock already held: the waiting unlock has not signed anybody in yet.
    EXPECT_EQ(held->person_in(data), nullptr);
    held.reset();
    // Ends the test after ten seconds if no answer comes. Calling get() without this check would
    // block forever.
    ASSERT_EQ(answered.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(answered.get().kind, Answer::Kind::json);
    EXPECT_EQ(signed_in_id(), ann);
}

// Another copy of the program holds the folder, and the admin key changed since Ed's keyring was
// written: signing in there (or failing to) writes nothing at all, not even the renewed keyring
// or an activity entry. Once the folder is this copy's, Ed's next sign-in renews the keyring.
TEST_F(VaultCommands, ACopyThatDoesNotHoldTheFolderWritesNothingWhenSigningIn) {
    // Changes the admin key by hand: the old key signs the new public one, that link joins the
    // chain, and the whole vault is then signed with the new key. The people's keyrings stay as
    // they were, so Ed's is out of date.
    const vault::SigningKey next = vault::new_signing_key();
    Json v = made.vault;
    const std::string pub = vault::base64_encode(next.public_key);
    v["adminChain"].push_back(
        Json{{"pub", pub}, {"sig", vault::base64_encode(vault::sign_detached(*made.keys->admin, vault::as_view("admin:" + pub)))}});
    v["public"]["admin"] = pub;
    vault::sign_vault(v, next);
    write_json(data / "vault.json", v);
    const std::string keyring_before = v["people"][1]["keyring"];

    main::release_data_folder();
    // Asks to fail at once if the folder is still held, so a release that did not work ends the
    // test instead of hanging it. Taken before the snapshot, so that the lock file is already part
    // of it.
    auto other_copy = files::lock_file(data / main::folder_lock_name, files::LockWait::fail_if_held);
    ASSERT_TRUE(other_copy);
    const auto before = snapshot(data);
    struct Row {
        const char* name;
        std::string person, password, want;
    };
    // Each wanted text is compared as a prefix of its own length: the f and t are the first
    // letters of false and true in the admin flag.
    const Row rows[] = {
        {"keyring trusting the older admin key", ed, "ed-password", R"(json: {"admin":f)"},
        {"admin (key upkeep)", ann, "ann-password", R"(json: {"admin":t)"},
        {"wrong password", ed, "nope", "error: Wrong password."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(unlock(r.person, r.password).substr(0, r.want.size()), r.want);
        EXPECT_EQ(snapshot(data), before);
    }

    // Nothing takes the folder back explicitly; Ed's next unlock is what writes again, both the
    // keyring and the log entry.
    other_copy->release();
    ASSERT_EQ(unlock(ed, "ed-password").substr(0, 16), R"(json: {"admin":f)");
    EXPECT_NE(read_json(data / "vault.json")["people"][1]["keyring"], keyring_before);
    EXPECT_EQ(log_lines(data).back(), "signin Ed");
}

}  // namespace
}  // namespace tarnwick::main
