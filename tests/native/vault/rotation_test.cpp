/*
 * Runs key changes on a vault folder in a temporary directory and judges them mostly by what is on
 * disk afterwards. The fixture's remove_person edits the vault in memory and passes it, with the
 * names of the keys to replace, to rotate_keys. That call works on the signed-in admin's state in
 * place, so tests can compare it with the original keys kept in `made`. Keys captured from a
 * person before their removal are tried on the folder after it. Interrupted changes are produced
 * by failing one file operation, and admin_key_upkeep then has to finish them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <tuple>

#include "shared/files.hpp"
#include "vault/rotation.hpp"
#include "vault/rotation_fixture.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// Tests refer to people by their place in this list: 0 is Ann, 1 Ed, 2 Vi and 3 Al. Al is appended
// so the other indexes stay put, and he is an admin who can be removed while Ann, also an admin,
// does the removing.
std::vector<TestPerson> two_admins() {
    auto people = usual_people();
    people.push_back({"Al", "admin", "all", nullptr, "al-password"});
    return people;
}

class KeyChange : public ::testing::Test {
protected:
    // Members are initialised before this body runs, so the vault folder already exists when the
    // sample files are sealed into it.
    KeyChange() { write_all_sealed(folder, *made.keys); }
    // The seam's state outlives the fixture, so it is cleared here; a fault left armed could
    // otherwise hit the file operations of the next test.
    ~KeyChange() override { files::seam::reset(); }

    /// Ann removes the person at `index` as the people commands do: out of the vault, then every
    /// key they held is replaced.
    Result<void> remove_person(std::size_t index) {
        // A state set by the test beforehand is kept, with any pending keys in it. Otherwise Ann
        // signs in here, and `ann` still holds the state after the change so that tests can
        // inspect it.
        if (!ann) ann = sign_in(folder, made.id_of(0), "ann-password");
        auto vault = load_vault_trusted(folder, *ann);
        if (!vault) return vault.error();
        const std::string id = made.id_of(index);
        // The names must be read before the erase below, because they come from the entry that is
        // about to disappear.
        const std::vector<std::string> held = grant_names(*find_person_entry(*vault, id));
        // This edits only the copy in memory. The removal reaches the disk when rotate_keys saves
        // the vault, so a failure before that point leaves the person in vault.json.
        Json& people = (*vault)["people"];
        for (std::size_t i = 0; i < people.size(); ++i)
            if (people[i]["id"] == id) people.erase(i);
        return rotate_keys(folder, *ann, *vault, held);
    }

    // Reads vault.json again instead of trusting a vault in memory, which may already lack the
    // person although saving it failed.
    bool removed_on_disk(std::size_t index) {
        return find_person_entry(read_json(folder / "vault.json"), made.id_of(index)) == nullptr;
    }

    // The order of these members matters: `made` is built inside `tmp`, and `folder` refers to a
    // member of `made`.
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data", two_admins());
    // A reference, not a copy: when a test assigns a new vault to `made`, `folder` and
    // remove_person follow to the new location.
    const fs::path& folder = made.folder;
    SignInStatePtr ann;
};

TEST_F(KeyChange, RemovalReplacesTheKeysThePersonHeld) {
    struct Row {
        const char* name;
        std::size_t removed;
        const char* password;
        // Each flag says whether that key must differ from the original after the removal; false
        // means it must be the same key as before.
        bool shared, issuer_a, issuer_b, signing, admin, audit;
        std::vector<std::string> unchanged_files;
    };
    // Ed did not hold issuer b's key, yet his list of unchanged files is empty: the signing key is
    // replaced too, and then files under b are written again as well. Vi held no signing key, so
    // after her removal the files under issuer a must keep their exact bytes.
    const Row rows[] = {
        {"editor of a: shared, a and signing", 1, "ed-password", true, true, false, true, false, false, {}},
        {"viewer of b: shared and b, files under a not rewritten", 2, "vi-password", true, false, true, false, false,
         false, {"data/issuer-a.bin", "backups/2026-01-01/issuer-a.bin"}},
        {"second admin: every key, a new admin link", 3, "al-password", true, true, true, true, true, true, {}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder own_tmp;
        made = make_test_vault(own_tmp / "data", two_admins());
        write_all_sealed(folder, *made.keys);
        // The old state belongs to the previous row's vault. Clearing it makes remove_person sign
        // Ann in to the new one.
        ann.reset();
        auto removed = sign_in(folder, made.id_of(r.removed), r.password);
        const CapturedKeys captured = CapturedKeys::of(*removed, made.vault);
        // Shows that the captured keys do open something now. Without this, the zero expected
        // after the removal could also come from a capture that holds nothing.
        ASSERT_GT(captured.vault_boxes_opened(made.vault), 0u);   // their own grants, before
        const auto before = snapshot(folder);

        auto done = remove_person(r.removed);
        ASSERT_TRUE(done) << done.error().message;
        // No grant or escrowed own key of the new vault.json opens with what they held.
        EXPECT_EQ(captured.vault_boxes_opened(read_json(folder / "vault.json")), 0u);

        const SignInState& now = *ann;
        // `made.keys` still holds the keys from before the change, so "not the same key" means
        // "was replaced".
        EXPECT_EQ(!same_key(now.shared, made.keys->shared), r.shared);
        EXPECT_EQ(!same_key(now.issuer_keys.at("a"), made.keys->issuer_keys.at("a")), r.issuer_a);
        EXPECT_EQ(!same_key(now.issuer_keys.at("b"), made.keys->issuer_keys.at("b")), r.issuer_b);
        EXPECT_EQ(now.signing->public_key != made.keys->signing->public_key, r.signing);
        EXPECT_EQ(now.admin_pub != made.keys->admin_pub, r.admin);
        // A replaced audit key is not thrown away: it moves to the list of earlier ones, where it
        // is needed to read older log lines.
        EXPECT_EQ(now.earlier_audit.size(), r.audit ? 1u : 0u);
        const Json vault = read_json(folder / "vault.json");
        // The chain starts with one entry and a new admin key adds a link, so removing Al gives 2
        // and removing Ed or Vi leaves 1.
        EXPECT_EQ(vault["adminChain"].size(), r.admin ? 2u : 1u);
        EXPECT_FALSE(change_pending_on_disk(folder));
        EXPECT_TRUE(now.next_keys.empty());
        EXPECT_FALSE(now.signing_next.has_value());

        const auto after = snapshot(folder);
        for (const SealedFixture& item : sealed_fixtures()) {
            const bool kept = std::find(r.unchanged_files.begin(), r.unchanged_files.end(), item.path) !=
                              r.unchanged_files.end();
            // Checks both directions: a listed file must be byte for byte the same, and a file
            // that is not listed must have been rewritten.
            EXPECT_EQ(before.at(item.path) == after.at(item.path), kept) << item.path;
            EXPECT_FALSE(captured.open_envelope(folder / item.path)) << item.path;
        }
        // Everyone who remains opens what their issuers cover, from what is on disk now.
        const std::vector<std::tuple<std::size_t, const char*, std::vector<std::string>>> remaining = {
            {0, "ann-password", {"a", "b"}}, {1, "ed-password", {"a"}}, {2, "vi-password", {"b"}},
            {3, "al-password", {"a", "b"}}};
        for (const auto& [index, password, issuers] : remaining) {
            if (index == r.removed) continue;
            if (auto reader = sign_in(folder, made.id_of(index), password)) expect_reads_all(folder, *reader, issuers);
        }
        if (auto recovery = sign_in(folder, "recovery", made.recovery_code))
            expect_reads_all(folder, *recovery, {"a", "b"});
    }
}

// Removing Al replaces the audit key between the two appended lines, so the log can be read whole
// only by someone holding both the retired and the new audit key.
TEST_F(KeyChange, OtherAdminsStillReadTheWholeLogAfterAnAdminIsRemoved) {
    const FakeClock clock;
    ASSERT_TRUE(append_audit_line(folder, Json{{"id", "x"}, {"name", "X"}}, "before", "", Json::object(), clock));
    ASSERT_TRUE(remove_person(3));
    ASSERT_TRUE(append_audit_line(folder, Json{{"id", "x"}, {"name", "X"}}, "after", "", Json::object(), clock));
    // A fresh sign-in, so the earlier audit key has to come from Ann's grants on disk and not from
    // the state that ran the removal.
    auto other_admin = sign_in(folder, made.id_of(0), "ann-password");
    ASSERT_TRUE(other_admin);
    EXPECT_EQ(other_admin->earlier_audit.size(), 1u);
    EXPECT_TRUE(grant_names(*find_person_entry(read_json(folder / "vault.json"), made.id_of(0))) ==
                (std::vector<std::string>{"admin", "audit", "audit-old:0", "issuer:a", "issuer:b", "shared", "signing"}));
    // Every own key stays in escrow under the new audit key, not only under the retired one. (The
    // list is read from a vault kept alive: a loop over a member of a temporary read freed memory.)
    const Json vault_now = read_json(folder / "vault.json");
    for (const Json& entry : vault_now.at("people")) {
        auto escrow = vault_base64_decode(json::json_get_str(entry, "ownEscrow"));
        ASSERT_TRUE(escrow);
        EXPECT_TRUE(box_open(*other_admin->audit, *escrow)) << entry["name"];
    }
    const Json log = read_activity_log(folder, *other_admin);
    EXPECT_EQ(log["ok"], true) << json::dump_compact(log["problems"]);
    ASSERT_EQ(log["entries"].size(), 2u);
    EXPECT_EQ(log["entries"][0]["action"], "before");
    EXPECT_EQ(log["entries"][1]["action"], "after");
}

// A removed person who also held the keys of an unfinished change (pending "next:" keys and
// signingNext) must not be able to open anything written after the removal either.
TEST_F(KeyChange, KeysAreFreshEvenWhenAChangeWasPending) {
    ann = sign_in(folder, made.id_of(0), "ann-password");
    // Plants by hand what an interrupted change leaves behind: pending keys for "shared" and
    // "issuer:a" and a pending signing key. The save below then grants them to the people entitled
    // to them.
    ann->next_keys.emplace("shared", SecretBytes::random(32));
    ann->next_keys.emplace("issuer:a", SecretBytes::random(32));
    ann->signing_next = new_signing_key();
    Json vault = read_json(folder / "vault.json");
    ASSERT_TRUE(vault_regrant_save(folder, *ann, vault));
    write_sealed(folder, *ann, sealed_fixtures()[0], "written while pending");
    auto ed = sign_in(folder, made.id_of(1), "ed-password");
    // Ed is entitled to both "shared" and "issuer:a", so he must hold two pending keys. If he held
    // none, the rest of the test would prove nothing.
    ASSERT_EQ(ed->next_keys.size(), 2u);
    const CapturedKeys captured = CapturedKeys::of(*ed, vault);

    ASSERT_TRUE(remove_person(1));
    EXPECT_FALSE(change_pending_on_disk(folder));
    // Seals the files again with Ann's keys after the removal. Had the change merely completed
    // with the pending keys, Ed's captured copies would open these files.
    write_all_sealed(folder, *ann);
    for (const SealedFixture& item : sealed_fixtures())
        EXPECT_FALSE(captured.open_envelope(folder / item.path)) << item.path;
    if (auto vi = sign_in(folder, made.id_of(2), "vi-password")) expect_reads_all(folder, *vi, {"b"});
}

// Every operation of a removal's key change made to fail in turn: the folder stays readable
// for everyone who remains, and the next admin sign-in (a person or the recovery key) finishes
// the change, after which the removed person's keys open nothing.
TEST_F(KeyChange, AFailureAtAnyStepIsFinishedByTheNextAdminSignIn) {
    ann = sign_in(folder, made.id_of(0), "ann-password");
    // Ann is signed in before the counter is cleared, so the count covers the operations of the
    // removal alone. This trial run gives the number of rounds for the loop below.
    files::seam::reset();
    ASSERT_TRUE(remove_person(1));
    const std::uint64_t steps = files::seam::count();
    // Guards against a loop with few or no rounds, which would pass without testing much.
    ASSERT_GT(steps, 20u);

    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("failing operation " + std::to_string(at));
        TempFolder own_tmp;
        made = make_test_vault(own_tmp / "data", two_admins());
        write_all_sealed(folder, *made.keys);
        ann = sign_in(folder, made.id_of(0), "ann-password");
        auto ed = sign_in(folder, made.id_of(1), "ed-password");
        const CapturedKeys captured = CapturedKeys::of(*ed, made.vault);

        // Only operation number `at` fails, and only once; with at = 3 the first two succeed and
        // the third reports EIO. The next call clears the seam before the checks do file work of
        // their own.
        files::seam::reset({at, files::seam::Fault::fail_once, EIO});
        auto done = remove_person(1);
        files::seam::reset();
        EXPECT_FALSE(done);
        // The admin who ran it goes on working: what they write now stays readable for everyone.
        write_sealed(folder, *ann, sealed_fixtures()[0], sealed_fixtures()[0].path);

        if (auto vi = sign_in(folder, made.id_of(2), "vi-password")) expect_reads_all(folder, *vi, {"b"});
        if (auto al = sign_in(folder, made.id_of(3), "al-password")) expect_reads_all(folder, *al, {"a", "b"});

        // Odd rounds are finished by Ann and even ones by the recovery key, so both ways of
        // resuming meet failures spread over the whole change.
        const bool by_recovery = at % 2 == 0;
        auto next = by_recovery ? sign_in(folder, "recovery", made.recovery_code)
                                : sign_in(folder, made.id_of(0), "ann-password");
        ASSERT_TRUE(next);
        auto upkeep = admin_key_upkeep(folder, *next);
        EXPECT_TRUE(upkeep) << upkeep.error().message;
        EXPECT_FALSE(change_pending_on_disk(folder));
        expect_reads_all(folder, *next, {"a", "b"});
        // While Ed is still in vault.json he remains entitled to his keys, so the check that they
        // open nothing applies only once he is gone from it.
        if (!removed_on_disk(1)) continue;   // the removal failed before vault.json was saved
        for (const SealedFixture& item : sealed_fixtures()) {
            EXPECT_FALSE(captured.open_envelope(folder / item.path)) << item.path;
        }
    }
}

TEST_F(KeyChange, FilesThatAreNotThisVaultsEnvelopesAreLeftAlone) {
    write_text(folder / "media" / "junk.bin", "not an envelope");
    const SigningKey stranger = new_signing_key();
    // This envelope uses the real shared key, so only its signature sets it apart from the vault's
    // own files. Rotation must neither rewrite it nor stop because of it.
    write_text(folder / "media" / "forged.bin",
               bytes_text(seal_file("media", "f", "shared", made.keys->shared, stranger, as_view("forged"))));
    write_text(folder / "data" / "notes.txt", "plain");
    const auto before = snapshot(folder);
    ASSERT_TRUE(remove_person(1));
    const auto after = snapshot(folder);
    for (const char* path : {"media/junk.bin", "media/forged.bin", "data/notes.txt"})
        EXPECT_EQ(before.at(path), after.at(path)) << path;
}

TEST_F(KeyChange, AFileNoKeyOpensStopsTheChangeWhichStaysPending) {
    const SecretBytes wrong = SecretBytes::random(32);
    // The reverse of a forged file: the signature is genuine but no vault key opens the content.
    // Skipping it would leave an item of the vault behind, so the change has to stop and name the
    // file.
    write_text(folder / "data" / "x.bin",
               bytes_text(seal_file("data", "x", "shared", wrong, *made.keys->signing, as_view("?"))));
    auto done = remove_person(1);
    ASSERT_FALSE(done);
    EXPECT_EQ(done.error().message, "Could not re-encrypt " + (folder / "data" / "x.bin").string() + ".");
    EXPECT_TRUE(change_pending_on_disk(folder));
    if (auto vi = sign_in(folder, made.id_of(2), "vi-password")) expect_reads_all(folder, *vi, {"b"});
}

TEST_F(KeyChange, RefusalsChangeNothing) {
    ann = sign_in(folder, made.id_of(0), "ann-password");
    const auto before = snapshot(folder);
    // Only the copy in memory is damaged, so the comparison of the folder at the end still has a
    // sound vault.json to work with.
    Json damaged = read_json(folder / "vault.json");
    damaged["adminChain"] = "x";
    auto refused = rotate_keys(folder, *ann, damaged, {"admin", "shared"});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "vault.json is damaged.");
    // The refusal has to come before new keys are drawn, or Ann's state would keep pending keys
    // for a change that did not start.
    EXPECT_TRUE(ann->next_keys.empty());

    auto editor = sign_in(folder, made.id_of(1), "ed-password");
    Json vault = read_json(folder / "vault.json");
    auto not_admin = rotate_keys(folder, *editor, vault, {"shared"});
    ASSERT_FALSE(not_admin);
    EXPECT_EQ(not_admin.error().message, "Only an admin can do that.");
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(KeyChange, ANameThatRotatesNothingOnlyRegrants) {
    ann = sign_in(folder, made.id_of(0), "ann-password");
    Json vault = read_json(folder / "vault.json");
    const auto before = snapshot(folder);
    // A retired audit key and a person's own key are not replaced by rotation. The vault may be
    // saved again, which is why only the sealed files are compared.
    ASSERT_TRUE(rotate_keys(folder, *ann, vault, {"audit-old:0", "own:p-000000000000"}));
    const auto after = snapshot(folder);
    for (const SealedFixture& item : sealed_fixtures()) EXPECT_EQ(before.at(item.path), after.at(item.path));
    EXPECT_TRUE(same_key(ann->shared, made.keys->shared));
}

class Upkeep : public KeyChange {
protected:
    // Takes "own" and "ownEscrow" from the person at `index` and signs the vault again.
    void drop_own_key(std::size_t index) {
        Json vault = read_json(folder / "vault.json");
        Json* entry = find_person_entry(vault, made.id_of(index));
        entry->erase("own");
        (*entry)["ownEscrow"] = "";
        // The edit changes signed content, so the vault is signed again with its admin key before
        // it is saved.
        sign_vault(vault, *made.keys->admin);
        ASSERT_TRUE(save_vault(folder, vault));
    }
};

TEST_F(Upkeep, PeopleWithoutAnOwnKeyGetOneAndTheVaultIsSignedAgain) {
    // Index 2 covers another person and index 0 the admin who runs the upkeep, whose state in
    // memory must also receive the new key.
    drop_own_key(2);
    drop_own_key(0);
    auto admin = sign_in(folder, made.id_of(0), "ann-password");
    ASSERT_TRUE(admin->own.empty());
    ASSERT_TRUE(admin_key_upkeep(folder, *admin));
    const Json vault = read_json(folder / "vault.json");
    // Checked against the original public key: upkeep signs the vault again but does not replace
    // the admin key.
    EXPECT_TRUE(verify_vault_signature(vault, made.keys->admin_pub));
    for (std::size_t index : {0u, 2u}) {
        const Json* entry = find_person_entry(vault, made.id_of(index));
        EXPECT_NE(json::json_get_str(*entry, "own"), "");
        EXPECT_NE(json::json_get_str(*entry, "ownEscrow"), "");
    }
    EXPECT_FALSE(admin->own.empty());
    EXPECT_EQ(admin->own_name, "own:" + made.id_of(0));
    auto vi = sign_in(folder, made.id_of(2), "vi-password");
    EXPECT_FALSE(vi->own.empty());
}

TEST_F(Upkeep, NothingToDoWritesNothing) {
    auto admin = sign_in(folder, made.id_of(0), "ann-password");
    // Taken after the sign-in, so the comparison covers the upkeep alone.
    const auto before = snapshot(folder);
    ASSERT_TRUE(admin_key_upkeep(folder, *admin));
    EXPECT_EQ(snapshot(folder), before);
}

TEST_F(Upkeep, RefusedForSomeoneWhoIsNoAdmin) {
    auto editor = sign_in(folder, made.id_of(1), "ed-password");
    auto refused = admin_key_upkeep(folder, *editor);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Only an admin can do that.");
}

}  // namespace
}  // namespace tarnwick::vault
