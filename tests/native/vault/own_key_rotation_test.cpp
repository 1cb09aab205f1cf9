// Private images after someone who held the audit key leaves: that person could open every own
// key's escrow, so every own key is replaced and the private files are sealed again under the new
// ones. These tests capture what the leaver could open and prove it opens nothing written
// afterwards, while everyone who remains keeps their private files, also across a change that
// stopped half-way.
#include <gtest/gtest.h>

#include <cerrno>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>

#include "shared/files.hpp"
#include "vault/rotation.hpp"
#include "vault/rotation_fixture.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

enum Who { ann, ed, vi, al, bo };

// Ann, Al and Bo are admins; Ed edits issuer "a"; Vi views issuer "b".
std::vector<TestPerson> three_admins() {
    auto people = usual_people();
    people.push_back({"Al", "admin", "all", nullptr, "al-password"});
    people.push_back({"Bo", "admin", "all", nullptr, "bo-password"});
    return people;
}

Result<void> remove_from(const fs::path& folder, SignInState& admin, const std::string& id) {
    auto vault = load_vault_trusted(folder, admin);
    if (!vault) return vault.error();
    const std::vector<std::string> held = grant_names(*find_person_entry(*vault, id));
    Json& people = (*vault)["people"];
    for (std::size_t i = 0; i < people.size(); ++i)
        if (people[i]["id"] == id) people.erase(i);
    return rotate_keys(folder, admin, *vault, held);
}

/// One private file as the media library stores it, and the text sealed in it.
struct OwnFile {
    std::string path, kind, id, key, plain;
    SealedFixture fixture() const { return {path.c_str(), kind.c_str(), id.c_str(), key.c_str()}; }
};

class OwnKeys : public ::testing::Test {
protected:
    OwnKeys() { start(); }
    ~OwnKeys() override { files::seam::reset(); }

    /// A fresh vault with a file under every data key and private files for everyone; `lean`
    /// leaves out the files of other keys and those of Vi and Bo (each file costs the every-step
    /// test two flushes to disk per step).
    void start(bool lean = false) {
        scratch = std::make_unique<TempFolder>();
        made = make_test_vault(*scratch / "data", three_admins());
        written.clear();
        if (!lean) write_all_sealed(folder(), *made.keys);
        for (Who who : {ann, ed, vi, al, bo})
            if (!lean || (who != vi && who != bo)) write_own(who, "before", *made.keys->signing);
    }

    const fs::path& folder() const { return made.folder; }
    std::string id(Who who) const { return made.id_of(who); }
    SignInStatePtr sign_in_as(Who who) { return sign_in(folder(), id(who), passwords[who]); }

    /// An image, its thumbnail and the private index of `who`, sealed under the key a writer
    /// uses ("own:<id>", the pending one while a change runs). A later write of the index
    /// replaces the earlier one.
    void write_own(Who who, const std::string& tag, const SigningKey& signer) {
        auto state = sign_in_as(who);
        ASSERT_TRUE(state);
        const std::string key = "own:" + id(who);
        const SecretBytes* own = signin_key(*state, key);
        ASSERT_NE(own, nullptr) << key;
        const std::string image = sha256_hex(key + tag).substr(0, 32);
        const OwnFile files[] = {
            {"media/" + image + ".bin", "media", image, key, tag + " image"},
            {"media/thumbs/" + image + ".bin", "media-thumb", image, key, tag + " thumbnail"},
            {"media/own-" + sha256_hex(id(who)).substr(0, 16) + ".bin", "media-index", key, key, tag + " index"},
        };
        for (const OwnFile& f : files) {
            fs::create_directories((folder() / f.path).parent_path());
            write_text(folder() / f.path, bytes_text(seal_file(f.kind, f.id, f.key, *own, signer, as_view(f.plain))));
            written[who][f.path] = f;
        }
    }

    const SigningKey& signer_of(const SignInState& admin) { return admin.signing_next ? *admin.signing_next : *admin.signing; }

    /// Every private file of `who` opens to what was last written there, for a fresh sign-in.
    void expect_opens_own(Who who) {
        auto state = sign_in_as(who);
        ASSERT_TRUE(state);
        for (const auto& [path, f] : written[who]) EXPECT_EQ(open_as(folder(), *state, f.fixture()), f.plain) << path;
    }

    /// No private file of anyone who remains opens with `captured`.
    void expect_none_opened(const CapturedKeys& captured, std::initializer_list<Who> remaining) {
        for (Who who : remaining)
            for (const auto& [path, f] : written[who]) EXPECT_FALSE(captured.open_envelope(folder() / path)) << path;
    }

    /// Ann removes `who` as the people commands do: out of the vault, then every key they held is
    /// replaced.
    Result<void> remove(Who who) {
        if (!admin) admin = sign_in_as(ann);
        return remove_from(folder(), *admin, id(who));
    }

    /// The file operations a removal of `who` takes, counted on a copy of the folder.
    std::uint64_t removal_steps(Who who) {
        const fs::path copy = *scratch / "count";
        fs::copy(folder(), copy, fs::copy_options::recursive);
        auto counting = sign_in(copy, id(ann), passwords[ann]);
        files::seam::reset();
        EXPECT_TRUE(remove_from(copy, *counting, id(who)));
        const std::uint64_t steps = files::seam::count();
        files::seam::reset();
        fs::remove_all(copy);
        return steps;
    }

    /// `remove` with operation `at` failing once; the removal must answer the failure.
    void remove_failing_at(Who who, std::uint64_t at) {
        if (!admin) admin = sign_in_as(ann);
        files::seam::reset({at, files::seam::Fault::fail_once, EIO});
        auto done = remove(who);
        files::seam::reset();
        EXPECT_FALSE(done);
    }

    std::optional<SecretBytes> escrowed_own(Who who, const SignInState& reader) {
        const Json vault = read_json(folder() / "vault.json");
        return open_own_escrow(*find_person_entry(vault, id(who)), reader);
    }

    std::string passwords[5] = {"ann-password", "ed-password", "vi-password", "al-password", "bo-password"};
    std::unique_ptr<TempFolder> scratch;
    TestVault made;
    SignInStatePtr admin;   // Ann, who runs the removals
    std::map<Who, std::map<std::string, OwnFile>> written;
};

TEST_F(OwnKeys, OwnKeysAreReplacedWhenTheLeaverHeldTheAuditKey) {
    struct Row {
        const char* name;
        Who removed;
        bool replaced;
    };
    const Row rows[] = {
        {"editor leaves: no escrow was open to them, own keys stay", ed, false},
        {"admin leaves: every own key is replaced", al, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        start();
        admin.reset();
        written.erase(r.removed);   // the people commands move the leaver's private images first
        std::vector<Who> remaining;
        for (Who who : {ann, ed, vi, al, bo})
            if (who != r.removed) remaining.push_back(who);
        const CapturedKeys captured = CapturedKeys::of(*sign_in_as(r.removed), made.vault);
        ASSERT_GT(captured.vault_boxes_opened(made.vault), 0u);
        std::map<Who, SecretBytes> before;
        for (Who who : remaining) before.emplace(who, *escrowed_own(who, *made.keys));

        auto done = remove(r.removed);
        ASSERT_TRUE(done) << done.error().message;
        EXPECT_FALSE(change_pending_on_disk(folder()));

        for (Who who : remaining) {
            SCOPED_TRACE(passwords[who]);
            auto after = escrowed_own(who, *admin);
            ASSERT_TRUE(after);
            EXPECT_EQ(!same_key(*after, before.at(who)), r.replaced);
            auto state = sign_in_as(who);
            ASSERT_TRUE(state);
            EXPECT_TRUE(same_key(state->own, *after));
            write_own(who, "after", signer_of(*admin));
            expect_opens_own(who);
        }
        // The admin who ran it goes on with her new own key.
        for (const auto& [path, f] : written[ann]) EXPECT_EQ(open_as(folder(), *admin, f.fixture()), f.plain) << path;
        for (Who who : remaining) expect_none_opened(captured, {who});
        EXPECT_EQ(captured.vault_boxes_opened(read_json(folder() / "vault.json")), 0u);
    }
}

// A change that stopped half-way: the person signing in meanwhile opens old and re-sealed files
// and writes under the pending key; a regrant by an admin who never held that key keeps granting
// it; the next admin sign-in makes it the person's own key.
TEST_F(OwnKeys, APersonSigningInDuringTheChangeKeepsTheirPrivateFiles) {
    const std::uint64_t steps = removal_steps(al);
    const CapturedKeys captured = CapturedKeys::of(*sign_in_as(al), made.vault);
    remove_failing_at(al, steps / 2);
    ASSERT_TRUE(change_pending_on_disk(folder()));

    const std::string own = "own:" + id(ed);
    auto during = sign_in_as(ed);
    ASSERT_TRUE(during);
    ASSERT_TRUE(during->next_keys.count(own));
    EXPECT_EQ(signin_key(*during, own), &during->next_keys.at(own));
    const SecretBytes pending = SecretBytes::copy_of(during->next_keys.at(own).view());
    expect_opens_own(ed);
    write_own(ed, "during", signer_of(*admin));
    expect_opens_own(ed);

    // The recovery key resets Ed's password as the people commands do: a new key pair, the own
    // key sealed to it, every grant rebuilt by a state that never held the pending key.
    auto recovery = sign_in(folder(), "recovery", made.recovery_code);
    ASSERT_TRUE(recovery);
    ASSERT_FALSE(recovery->next_keys.count(own));
    Json vault = read_json(folder() / "vault.json");
    Json& entry = *find_person_entry(vault, id(ed));
    const BoxKeyPair fresh = new_box_key_pair();
    entry["own"] = seal_key_to(fresh.public_key, open_own_escrow(entry, *recovery)->view());
    entry["public"] = base64_encode(fresh.public_key);
    passwords[ed] = "ed-new-password";
    ASSERT_TRUE(set_password(entry, fresh.secret.view(), recovery->admin_pub, passwords[ed], tiny_kdf()));
    ASSERT_TRUE(vault_regrant_save(folder(), *recovery, vault));
    auto reset = sign_in_as(ed);
    ASSERT_TRUE(reset);
    ASSERT_TRUE(reset->next_keys.count(own));
    EXPECT_TRUE(same_key(reset->next_keys.at(own), pending));
    expect_opens_own(ed);

    auto next_admin = sign_in_as(bo);
    auto upkeep = admin_key_upkeep(folder(), *next_admin);
    ASSERT_TRUE(upkeep) << upkeep.error().message;
    EXPECT_FALSE(change_pending_on_disk(folder()));
    auto after = sign_in_as(ed);
    EXPECT_TRUE(same_key(after->own, pending));
    EXPECT_TRUE(after->next_keys.empty());
    expect_opens_own(ed);
    expect_none_opened(captured, {ann, ed, vi, bo});
}

// Every file operation of an admin's removal made to fail in turn. Meanwhile everyone who remains
// opens their private files and may write more; the next admin sign-in (a person or the recovery
// key) finishes the change, after which nothing the leaver captured opens a private file.
TEST_F(OwnKeys, AFailureAtAnyStepIsFinishedByTheNextAdminSignIn) {
    start(true);
    const std::uint64_t steps = removal_steps(al);
    ASSERT_GT(steps, 20u);
    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("failing operation " + std::to_string(at));
        start(true);
        written.erase(al);
        admin = sign_in_as(ann);
        const CapturedKeys captured = CapturedKeys::of(*sign_in_as(al), made.vault);
        remove_failing_at(al, at);

        for (Who who : {ann, ed, vi, bo}) expect_opens_own(who);
        write_own(ed, "during", signer_of(*admin));

        const bool by_recovery = at % 2 == 0;
        auto next = by_recovery ? sign_in(folder(), "recovery", made.recovery_code) : sign_in_as(bo);
        ASSERT_TRUE(next);
        auto upkeep = admin_key_upkeep(folder(), *next);
        EXPECT_TRUE(upkeep) << upkeep.error().message;
        EXPECT_FALSE(change_pending_on_disk(folder()));
        for (Who who : {ann, ed, vi, bo}) expect_opens_own(who);
        if (find_person_entry(read_json(folder() / "vault.json"), id(al))) continue;   // failed before vault.json
        write_own(vi, "after", signer_of(*next));
        expect_none_opened(captured, {ann, ed, vi, bo});
    }
}

// The earlier change is finished on vault.json as it stood on disk; the removal that follows must
// escrow and replace the own keys that finishing promoted, not the ones it replaced.
TEST_F(OwnKeys, ASecondRemovalFinishesAPendingOwnKeyChangeFirst) {
    const std::uint64_t steps = removal_steps(al);
    const CapturedKeys al_keys = CapturedKeys::of(*sign_in_as(al), made.vault);
    remove_failing_at(al, steps / 2);
    ASSERT_TRUE(change_pending_on_disk(folder()));
    const CapturedKeys bo_keys = CapturedKeys::of(*sign_in_as(bo), read_json(folder() / "vault.json"));

    auto done = remove(bo);
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_FALSE(change_pending_on_disk(folder()));
    for (Who who : {ann, ed, vi}) {
        write_own(who, "after", signer_of(*admin));
        expect_opens_own(who);
    }
    expect_none_opened(al_keys, {ann, ed, vi});
    expect_none_opened(bo_keys, {ann, ed, vi});
}

}  // namespace
}  // namespace tarnwick::vault
