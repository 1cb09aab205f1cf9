/*
 * Runs the commands for people, passwords, the recovery key and the lock time on a fresh protected
 * folder, then reads back vault.json, the activity log and the sealed files to see what changed. A
 * test signs in through unlock, sends a command, and may open the folder again with somebody
 * else's password to check what that person can still read. The stored sign-in and the record of
 * failed sign-ins outlive a single test, so the fixture clears both. Two tests rebuild the folder
 * in a loop, once per person removed or per file operation made to fail.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <regex>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "vault/activity_log.hpp"
#include "vault/rotation_fixture.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

std::vector<TestPerson> two_admins() {
    auto people = usual_people();
    // Al goes on the end, so the others keep their places: Ann 0, Ed 1, Vi 2, Al 3. A second admin
    // is needed because the last one can be neither demoted nor removed.
    people.push_back({"Al", "admin", "all", nullptr, "al-password"});
    return people;
}

class PeopleCommands : public CommandHarness {
protected:
    PeopleCommands() { forget_everything(); }
    ~PeopleCommands() override { forget_everything(); }

    static void forget_everything() {
        // Tests here enter wrong passwords; without the reset those failures would carry over to
        // the sign-ins of the next test.
        vault::signin_failures().reset();
        auto gone = lock_sign_in().take();
    }

    std::string call(const std::string& name, const Json& arguments = Json::object()) {
        return run(name, Payload::of_json(arguments));
    }
    std::string unlock(const std::string& person, const std::string& password) {
        const std::string answer = call("vault_unlock", {{"person", person}, {"password", password}});
        return answer.rfind("json:", 0) == 0 ? "signed in" : answer;
    }
    Json vault_json() { return read_json(data / "vault.json"); }
    // The id has to exist in the vault, as the result is dereferenced without a check. The entry
    // is copied out, so it stays usable after the vault it came from is gone.
    Json entry_of(const Json& vault, const std::string& id) { return *vault::find_person_entry(vault, id); }
    std::vector<std::string> grants_of(const std::string& id) {
        std::vector<std::string> names;
        const Json entry = entry_of(vault_json(), id);
        for (const auto& [name, value] : entry["grants"].items()) names.push_back(name);
        return names;
    }
    // The last activity entry as "action target detail", read with the signed-in admin's keys.
    std::string last_entry() {
        // The lock is kept until the entry has been read, because admin points into the state it
        // guards. With nobody signed in or an empty log the text returned matches no expected
        // entry, so the comparison fails and says why.
        auto access = lock_sign_in();
        const vault::SignInState* admin = access.person_in(data);
        if (!admin) return "nobody signed in";
        const Json log = vault::read_activity_log(data, *admin);
        EXPECT_EQ(log["ok"], true) << json::dump_compact(log["problems"]);
        if (log["entries"].empty()) return "no entries";
        const Json& e = log["entries"].back();
        return e["action"].get<std::string>() + " " + e["target"].get<std::string>() + " " +
               json::dump_compact(e["detail"]);
    }
    template <class F>
    void with_signed_in(F&& use) {
        // The callback runs with the lock held, so the state cannot be swapped meanwhile; its
        // reference must not be kept after it returns.
        auto access = lock_sign_in();
        vault::SignInState* state = access.person_in(data);
        ASSERT_NE(state, nullptr);
        use(*state);
    }

    TestVault made = make_test_vault(data, two_admins());
    // Set from made, which therefore has to be declared first. They do not follow later changes,
    // so a test that assigns a new vault to made asks made.id_of() instead.
    const std::string ann = made.id_of(0), ed = made.id_of(1), vi = made.id_of(2), al = made.id_of(3);
};

TEST_F(PeopleCommands, EveryCommandNeedsSomeoneAndMostAnAdmin) {
    struct Row {
        const char* name;
        Json arguments;
        bool admin_only;
    };
    // The id p-1 belongs to nobody here, so an admin-only command that answered "Unknown person."
    // would show that it looked the person up before checking the role.
    const Row rows[] = {
        {"vault_people", Json::object(), true},
        {"vault_add_person", {{"name", "B"}, {"role", "editor"}, {"issuers", "all"}, {"rights", nullptr},
                              {"password", "long-enough"}}, true},
        {"vault_update_person", {{"id", "p-1"}, {"name", "B"}, {"role", "viewer"}, {"issuers", Json::array()},
                                 {"rights", nullptr}}, true},
        {"vault_reset_password", {{"id", "p-1"}, {"password", "long-enough"}}, true},
        {"vault_remove_person", {{"id", "p-1"}}, true},
        {"vault_new_recovery", Json::object(), true},
        {"vault_set_lock", {{"minutes", 5u}}, true},
        {"vault_change_password", {{"current", "nope-nope"}, {"password", "long-enough"}}, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        forget_everything();
        EXPECT_EQ(call(r.name, r.arguments), "error: locked: sign in first.");
        ASSERT_EQ(unlock(ed, "ed-password"), "signed in");
        // Taken after the unlock, since signing in itself adds to the activity log.
        const auto signed_in = snapshot(data);
        if (r.admin_only) {
            EXPECT_EQ(call(r.name, r.arguments), "error: Only an admin can do that.");
            EXPECT_EQ(snapshot(data), signed_in);
        }
    }
}

TEST_F(PeopleCommands, PeopleListsWhatIsStored) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    auto d = dispatch("vault_people", Payload::of_json(Json::object()));
    const Json answer = d->answer.value;
    ASSERT_EQ(answer["people"].size(), 4u);
    EXPECT_EQ(json::dump_compact(answer["people"][1]),
              R"({"id":")" + ed + R"(","issuers":["a"],"mustChange":false,"name":"Ed","rights":{"deleteInvoices":false,)"
              R"("editIssued":false,"exportData":false,"manageClients":true,"manageIssuers":false,"manageMedia":true,)"
              R"("manageTemplates":false,"sendInvoices":true},"role":"editor"})");
    EXPECT_EQ(json::dump_compact(answer["rights"]),
              R"(["deleteInvoices","editIssued","manageClients","manageIssuers","manageTemplates","manageMedia",)"
              R"("exportData","sendInvoices"])");
    EXPECT_EQ(answer["status"]["protected"], true);
    EXPECT_FALSE(answer["status"].contains("signedIn"));
}

TEST_F(PeopleCommands, AddingAPerson) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    struct Row {
        const char* name;
        Json arguments;
        std::string want;
    };
    // These arguments are accepted but need tidying: the name has blanks around it and zz is no
    // issuer of this vault. Each refused row changes a single key of them, so the error can only
    // come from that key.
    const Json base{{"name", "  Bo  "}, {"role", "viewer"}, {"issuers", Json::array({"b", "zz"})},
                    {"rights", Json{{"exportData", true}}}, {"password", "bo-password"}};
    auto with = [&](const char* key, Json value) {
        Json changed = base;
        changed[key] = std::move(value);
        return changed;
    };
    const Row refused[] = {
        {"short password", with("password", "seven77"), "error: Use at least 8 characters for the password."},
        {"blank name", with("name", " \t "), "error: Enter a name."},
        {"unknown role", with("role", "owner"), "error: Unknown role."},
    };
    const auto before = snapshot(data);
    for (const auto& r : refused) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(call("vault_add_person", r.arguments), r.want);
    }
    EXPECT_EQ(snapshot(data), before);

    const std::string answer = call("vault_add_person", base);
    ASSERT_TRUE(std::regex_match(answer, std::regex(R"(json: "p-[0-9a-f]{12}")"))) << answer;
    // The id starts after seven characters, "json: " and the opening quote; "p-" and twelve hex
    // digits make fourteen.
    const std::string id = answer.substr(7, 14);
    const Json& entry = entry_of(vault_json(), id);
    EXPECT_EQ(entry["name"], "Bo");
    EXPECT_EQ(entry["issuers"], Json::array({"b"}));
    EXPECT_EQ(entry["mustChange"], true);
    EXPECT_EQ(grants_of(id), (std::vector<std::string>{"issuer:b", "shared"}));
    // The log keeps the arguments as sent, with the blanks in the name and zz among the issuers,
    // while the vault entry checked above holds the tidied form.
    EXPECT_EQ(last_entry(), R"(person.add   Bo   {"id":")" + id +
                                R"(","issuers":["b","zz"],"rights":{"exportData":true},"role":"viewer"})");
    // The password an admin chose opens the vault at once but is marked for changing, and the new
    // person already has an own key.
    auto bo = vault::open_vault_keys(data, id, "bo-password");
    ASSERT_TRUE(bo) << bo.error().message;
    EXPECT_TRUE((*bo)->must_change);
    EXPECT_FALSE((*bo)->own.empty());
}

TEST_F(PeopleCommands, UpdateRefusals) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    auto update = [&](const std::string& id, const char* role) {
        return call("vault_update_person",
                    {{"id", id}, {"name", "X"}, {"role", role}, {"issuers", "all"}, {"rights", nullptr}});
    };
    const auto before = snapshot(data);
    EXPECT_EQ(update("p-000000000000", "editor"), "error: Unknown person.");
    EXPECT_EQ(update("recovery", "admin"), "error: Unknown person.");
    EXPECT_EQ(update(ann, "editor"), "error: You can't take away your own admin role.");
    EXPECT_EQ(snapshot(data), before);
    // With two admins one may demote the other; then the last admin stays.
    EXPECT_EQ(update(al, "editor"), "json: null");
    // Under the recovery sign-in Ann is somebody else, so the rule against demoting oneself does
    // not apply and the rule about the last admin is reached. Al became an editor just above.
    ASSERT_EQ(unlock("recovery", made.recovery_code), "signed in");
    EXPECT_EQ(update(ann, "editor"), "error: Make someone else an admin first.");
}

TEST_F(PeopleCommands, UpdateGrantsGainedKeysAndReplacesLostOnes) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    // Sealed files have to exist before the access changes, or there would be nothing to write
    // again under new keys.
    write_all_sealed(data, *made.keys);
    auto update = [&](const Json& issuers, const char* role) {
        return call("vault_update_person",
                    {{"id", ed}, {"name", " Eddie "}, {"role", role}, {"issuers", issuers}, {"rights", nullptr}});
    };
    // Ed gains access here, so he is handed existing keys: issuer:b and signing join his grants,
    // and the key for a is still the original one.
    ASSERT_EQ(update("all", "editor"), "json: null");
    EXPECT_EQ(grants_of(ed), (std::vector<std::string>{"issuer:a", "issuer:b", "shared", "signing"}));
    EXPECT_EQ(entry_of(vault_json(), ed)["name"], "Eddie");
    EXPECT_EQ(last_entry(), R"(person.update  Eddie  {"id":")" + ed + R"(","issuers":"all","rights":null,"role":"editor"})");
    with_signed_in([&](vault::SignInState& s) {
        EXPECT_TRUE(vault::equal_constant_time(s.issuer_keys.at("a").view(), made.keys->issuer_keys.at("a").view()));
    });

    const std::string issuer_b_before = read_text(data / "data/issuer-b.bin");
    // Now Ed loses issuer b and signing. He may have kept those keys, so taking away the grants is
    // not enough: both are replaced and the file of issuer b is sealed again. The key for a stays,
    // since he may still read that issuer.
    ASSERT_EQ(update(Json::array({"a"}), "viewer"), "json: null");
    EXPECT_EQ(grants_of(ed), (std::vector<std::string>{"issuer:a", "shared"}));
    with_signed_in([&](vault::SignInState& s) {
        EXPECT_FALSE(vault::equal_constant_time(s.issuer_keys.at("b").view(), made.keys->issuer_keys.at("b").view()));
        EXPECT_FALSE(vault::equal_constant_time(s.signing->public_key, made.keys->signing->public_key));
        EXPECT_TRUE(vault::equal_constant_time(s.issuer_keys.at("a").view(), made.keys->issuer_keys.at("a").view()));
    });
    EXPECT_NE(read_text(data / "data/issuer-b.bin"), issuer_b_before);
    EXPECT_FALSE(change_pending_on_disk(data));
    if (auto vi_state = sign_in(data, vi, "vi-password")) expect_reads_all(data, *vi_state, {"b"});

    // An admin renaming themself is renamed in the signed-in state at once.
    ASSERT_EQ(call("vault_update_person",
                   {{"id", ann}, {"name", "Annie"}, {"role", "admin"}, {"issuers", "all"}, {"rights", nullptr}}),
              "json: null");
    EXPECT_EQ(dispatch("vault_status", Payload::of_json(Json::object()))->answer.value["signedIn"]["name"], "Annie");
}

TEST_F(PeopleCommands, ResettingAPassword) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    auto ed_before = sign_in(data, ed, "ed-password");
    auto vi_before = sign_in(data, vi, "vi-password");
    // Vi's escrow no longer opens: the reset gives her a new own key.
    Json vault = vault_json();
    Json& vi_entry = *vault::find_person_entry(vault, vi);
    // The escrow is sealed to a key pair whose private half is thrown away at once, so nobody can
    // open it. The vault is signed again afterwards, because the edit would otherwise no longer
    // match its signature.
    vi_entry["ownEscrow"] = vault::seal_key_to(vault::new_box_key_pair().public_key, vault::SecretBytes::random(32).view());
    vault::sign_vault(vault, *made.keys->admin);
    ASSERT_TRUE(vault::save_vault(data, vault));

    struct Row {
        const char* name;
        std::string id;
        Json must_change;
        bool want_must_change;
        bool own_kept;
    };
    const Row rows[] = {
        {"temporary by default, own key kept", ed, nullptr, true, true},
        {"as asked, escrow broken: new own key", vi, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Json arguments{{"id", r.id}, {"password", "brand-new-pw"}};
        // A null in the row means the argument is not sent at all, which tests the default: the
        // new password counts as temporary.
        if (!r.must_change.is_null()) arguments["mustChange"] = r.must_change;
        ASSERT_EQ(call("vault_reset_password", arguments), "json: null");
        EXPECT_EQ(last_entry(), std::string("person.reset ") + (r.id == ed ? "Ed" : "Vi") + R"( {"id":")" + r.id +
                                    R"(","temporary":)" + (r.want_must_change ? "true" : "false") + "}");
        EXPECT_EQ(vault::open_vault_keys(data, r.id, r.id == ed ? "ed-password" : "vi-password").error().message,
                  "Wrong password.");
        auto after = sign_in(data, r.id, "brand-new-pw");
        ASSERT_TRUE(after);
        EXPECT_EQ(after->must_change, r.want_must_change);
        // The states opened before the resets still hold the earlier own keys. Ed's key comes
        // through the reset unchanged, while Vi's differs because her escrow could not be opened.
        const auto& before = r.id == ed ? ed_before : vi_before;
        EXPECT_EQ(vault::equal_constant_time(after->own.view(), before->own.view()), r.own_kept);
    }
    EXPECT_EQ(call("vault_reset_password", {{"id", "recovery"}, {"password", "brand-new-pw"}}), "error: Unknown person.");
    EXPECT_EQ(call("vault_reset_password", {{"id", ed}, {"password", "short"}}),
              "error: Use at least 8 characters for the password.");
}

TEST_F(PeopleCommands, RemovalRefusals) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    const auto before = snapshot(data);
    EXPECT_EQ(call("vault_remove_person", {{"id", ann}}), "error: You can't remove yourself.");
    EXPECT_EQ(call("vault_remove_person", {{"id", "recovery"}}), "error: Unknown person.");
    EXPECT_EQ(call("vault_remove_person", {{"id", "p-000000000000"}}), "error: Unknown person.");
    EXPECT_EQ(snapshot(data), before);
    // With Al gone Ann is the last admin. The recovery sign-in then gets past the rule about
    // removing oneself and meets the one about the last admin.
    ASSERT_EQ(call("vault_remove_person", {{"id", al}}), "json: null");
    ASSERT_EQ(unlock("recovery", made.recovery_code), "signed in");
    EXPECT_EQ(call("vault_remove_person", {{"id", ann}}), "error: Make someone else an admin first.");
}

// Whatever the removed person could open before (data keys, pending keys, audit keys and the
// own keys those open, their key pair), none of it opens a file or a log entry written after.
// Own keys are never replaced, so nothing here is written under one.
TEST_F(PeopleCommands, ARemovedPersonsKeysOpenNothingWrittenAfterwards) {
    struct Row {
        const char* name;
        std::size_t index;
        const char* password;
    };
    const Row rows[] = {{"an editor", 1, "ed-password"}, {"a viewer", 2, "vi-password"}, {"an admin", 3, "al-password"}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        forget_everything();
        // Each round removes a person, so it starts from a new folder with everybody back in it.
        fs::remove_all(data);
        made = make_test_vault(data, two_admins());
        write_all_sealed(data, *made.keys);
        ASSERT_EQ(unlock(made.id_of(0), "ann-password"), "signed in");
        auto leaving = sign_in(data, made.id_of(r.index), r.password);
        // The keys are captured before the removal, from the person's open state and the vault as
        // it was made, to stand for what somebody leaving could have copied.
        const CapturedKeys captured = CapturedKeys::of(*leaving, made.vault);
        const std::string name = leaving->name;

        ASSERT_EQ(call("vault_remove_person", {{"id", made.id_of(r.index)}}), "json: null");
        EXPECT_EQ(last_entry(), "person.remove " + name + R"( {"id":")" + made.id_of(r.index) + R"("})");
        EXPECT_EQ(vault::open_vault_keys(data, made.id_of(r.index), r.password).error().message, "Unknown person.");

        // If the log has 5 lines after the removal this is 4, so the removal's own entry counts as
        // written afterwards.
        const std::size_t first_new_line = log_line_count(data) - 1;   // the removal's own entry
        with_signed_in([&](vault::SignInState& s) {
            for (const SealedFixture& item : sealed_fixtures()) write_sealed(data, s, item, item.path);
        });
        call("log_event", {{"action", "after.removal"}, {"target", ""}, {"detail", Json::object()}});
        ASSERT_TRUE(call("vault_set_lock", {{"minutes", 30u}}) == "json: null");
        for (const SealedFixture& item : sealed_fixtures())
            EXPECT_FALSE(captured.open_envelope(data / item.path)) << item.path;
        // Makes sure that new lines exist at all; on an empty range the check for zero opened
        // lines would pass without proving anything.
        EXPECT_GE(log_line_count(data) - first_new_line, 2u);
        EXPECT_EQ(captured.log_lines_opened(data, first_new_line), 0u);
        // The people who remain still open what they should.
        if (auto vi_state = r.index == 2 ? nullptr : sign_in(data, made.id_of(2), "vi-password"))
            expect_reads_all(data, *vi_state, {"b"});
        if (auto recovery = sign_in(data, "recovery", made.recovery_code)) expect_reads_all(data, *recovery, {"a", "b"});
    }
}

// A removal whose key change fails at any one file operation: the answer is an error, the
// remaining people still read everything, and the next admin sign-in finishes the change
// without a "keys.replace.failed" entry.
TEST_F(PeopleCommands, ARemovalThatFailsHalfwayIsFinishedByTheNextAdminSignIn) {
    write_all_sealed(data, *made.keys);
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    // A first removal without a fault counts the file operations it takes, which gives the range
    // to try below.
    files::seam::reset();
    ASSERT_EQ(call("vault_remove_person", {{"id", ed}}), "json: null");
    const std::uint64_t steps = files::seam::count();

    // Every third operation is tried: with 10 steps these would be 1, 4, 7 and 10.
    for (std::uint64_t at = 1; at <= steps; at += 3) {
        SCOPED_TRACE("failing operation " + std::to_string(at));
        forget_everything();
        fs::remove_all(data);
        made = make_test_vault(data, two_admins());
        write_all_sealed(data, *made.keys);
        ASSERT_EQ(unlock(made.id_of(0), "ann-password"), "signed in");
        // The chosen operation fails once with EIO and later ones work again. Counting restarts
        // here, after the folder and the sign-in are ready, so the numbers match those of the
        // first run.
        files::seam::reset({at, files::seam::Fault::fail_once, EIO});
        const std::string answer = call("vault_remove_person", {{"id", made.id_of(1)}});
        // Switched off before the checks, which do file work of their own.
        files::seam::reset();
        if (answer == "json: null") continue;   // only the activity entry failed

        if (auto vi_state = sign_in(data, made.id_of(2), "vi-password")) expect_reads_all(data, *vi_state, {"b"});
        ASSERT_EQ(unlock(made.id_of(3), "al-password"), "signed in");
        EXPECT_FALSE(change_pending_on_disk(data));
        EXPECT_EQ(last_entry().substr(0, 7), "signin ");
        if (auto al_state = sign_in(data, made.id_of(3), "al-password")) expect_reads_all(data, *al_state, {"a", "b"});
    }
}

TEST_F(PeopleCommands, ANewRecoveryKeyReplacesTheOldOne) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    const std::string old_public = vault_json()["recovery"]["public"];
    const std::string answer = call("vault_new_recovery");
    // Eight groups of four characters, without the letters I, L, O and U. With the seven dashes
    // that makes 39 characters, the length cut out below.
    ASSERT_TRUE(std::regex_match(answer, std::regex(R"(json: "([0-9A-HJKMNP-TV-Z]{4}-){7}[0-9A-HJKMNP-TV-Z]{4}")")))
        << answer;
    const std::string code = answer.substr(7, 39);
    EXPECT_EQ(last_entry(), "recovery.new  {}");
    const Json vault = vault_json();
    EXPECT_NE(vault["recovery"]["public"], old_public);
    EXPECT_EQ(vault["recovery"]["mustChange"], false);
    EXPECT_EQ(vault::open_vault_keys(data, "recovery", made.recovery_code).error().message,
              "That recovery key is not right.");
    auto recovered = sign_in(data, "recovery", code);
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(recovered->admin.has_value());
}

TEST_F(PeopleCommands, TheLockSetting) {
    ASSERT_EQ(unlock(ann, "ann-password"), "signed in");
    struct Row {
        unsigned sent, stored;
    };
    // 5000 minutes are cut to 1440, a full day, while 0 is accepted and stays 0.
    for (const Row r : {Row{5000u, 1440u}, Row{0u, 0u}, Row{45u, 45u}}) {
        SCOPED_TRACE(r.sent);
        ASSERT_EQ(call("vault_set_lock", {{"minutes", r.sent}}), "json: null");
        EXPECT_EQ(vault_json()["lockMinutes"], r.stored);
        EXPECT_EQ(dispatch("vault_status", Payload::of_json(Json::object()))->answer.value["lockMinutes"], r.stored);
        // As with adding a person, the log keeps the number sent, 5000, and not the stored 1440.
        EXPECT_EQ(last_entry(), "settings.lock  {\"minutes\":" + std::to_string(r.sent) + "}");
    }
    EXPECT_TRUE(vault::verify_vault_signature(vault_json(), made.keys->admin_pub));
}

TEST_F(PeopleCommands, ChangingOnesOwnPassword) {
    auto change = [&](const char* current, const char* password) {
        return call("vault_change_password", {{"current", current}, {"password", password}});
    };
    ASSERT_EQ(unlock("recovery", made.recovery_code), "signed in");
    EXPECT_EQ(change("anything", "long-enough"),
              "error: The recovery key can't be changed here: create a new one instead.");

    // This reset, done under the recovery sign-in, marks the password as temporary, which gives
    // the change below a mustChange to clear.
    ASSERT_EQ(call("vault_reset_password", {{"id", vi}, {"password", "temporary-pw"}}), "json: null");
    ASSERT_EQ(unlock(vi, "temporary-pw"), "signed in");
    const auto before = snapshot(data);
    EXPECT_EQ(change("wrong-password", "long-enough"), "error: The current password is not right.");
    EXPECT_EQ(change("temporary-pw", "short"), "error: Use at least 8 characters for the password.");
    EXPECT_EQ(snapshot(data), before);
    const std::string profile = change("temporary-pw", "vi-chosen-pw");
    EXPECT_NE(profile.find(R"("mustChange":false)"), std::string::npos) << profile;
    EXPECT_EQ(entry_of(vault_json(), vi)["mustChange"], false);
    // The change came from a viewer, yet the vault still has to verify against the admin key.
    EXPECT_TRUE(vault::verify_vault_signature(vault_json(), made.keys->admin_pub));
    EXPECT_EQ(unlock(vi, "temporary-pw"), "error: Wrong password.");
    EXPECT_EQ(unlock(vi, "vi-chosen-pw"), "signed in");
    // The log is read with Ann's keys, since Vi is signed in and is no admin. The entry is
    // searched for instead of taken from the end, because Vi's later sign-in adds to the log too.
    auto admin = sign_in(data, ann, "ann-password");
    const Json log = vault::read_activity_log(data, *admin);
    bool logged = false;
    for (const Json& e : log["entries"])
        logged = logged || (e["action"] == "password.change" && e["user"]["id"] == vi);
    EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace tarnwick::main
