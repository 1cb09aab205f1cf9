/*
 * Signs in to a vault folder with a person's id and password or with the recovery key, and checks
 * which keys and profile come out, which text a refusal gives and which changes to vault.json are
 * noticed. The fixture builds a vault in a temporary folder and signs in from that folder, so a
 * test edits vault.json on disk and signs in again to see the effect. Edits re-signed with the
 * real admin key pass the signature check and reach the checks on the grants behind it. The delay
 * after failed attempts is a plain function, tested without a vault.
 */
#include <gtest/gtest.h>

#include <functional>

#include "vault/activity_log.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// GoogleTest builds a new fixture object for each test, so a test may damage its folder without
// affecting the next. The members depend on their declaration order: made is written into tmp, and
// folder refers into made.
class SignIn : public ::testing::Test {
protected:
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    const fs::path& folder = made.folder;

    // Works from the vault in the folder, so an edit to a copy of made.vault has no effect here
    // until it is written to vault.json.
    Result<SignInStatePtr> sign_in(std::string_view person, std::string_view password) {
        return open_vault_keys(folder, person, password);
    }
    // Folds success into the text "signed in", so one column of a table can hold both outcomes and
    // a single comparison covers them.
    std::string error_of(std::string_view person, std::string_view password) {
        auto state = sign_in(person, password);
        return state ? "signed in" : state.error().message;
    }
};

TEST_F(SignIn, EachPersonOpensExactlyTheirKeys) {
    struct Row {
        const char* name;
        std::size_t person;
        const char* password;
        const char* role;
        std::vector<std::string> issuers;
        bool signing, admin, audit;
    };
    // A row holds a person's position, not the id, because ids are known only once the vault has
    // been made; id_of turns 0, 1 and 2 into the ids of Ann, Ed and Vi.
    const Row rows[] = {
        {"admin holds every key", 0, "ann-password", "admin", {"a", "b"}, true, true, true},
        {"editor of a: issuer a and signing only", 1, "ed-password", "editor", {"a"}, true, false, false},
        {"viewer of b: no signing key", 2, "vi-password", "viewer", {"b"}, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto state = sign_in(made.id_of(r.person), r.password);
        ASSERT_TRUE(state) << state.error().message;
        const SignInState& s = **state;
        EXPECT_EQ(s.role, r.role);
        EXPECT_TRUE(equal_constant_time(s.shared.view(), made.keys->shared.view()));
        std::vector<std::string> issuers;
        // The ids are collected in iteration order and compared as a list, so a surplus key fails
        // the row just as a lacking one does. The key bytes are compared with those the vault was
        // made with.
        for (const auto& [id, key] : s.issuer_keys) {
            issuers.push_back(id);
            EXPECT_TRUE(equal_constant_time(key.view(), made.keys->issuer_keys.at(id).view()));
        }
        EXPECT_EQ(issuers, r.issuers);
        EXPECT_EQ(s.signing.has_value(), r.signing);
        EXPECT_EQ(s.admin.has_value(), r.admin);
        EXPECT_EQ(s.audit.has_value(), r.audit);
        EXPECT_EQ(s.admin_pub, made.keys->admin_pub);
        EXPECT_EQ(s.workspace, made.vault["workspace"]);
        ASSERT_TRUE(s.own_name.has_value());
        EXPECT_EQ(*s.own_name, "own:" + made.id_of(r.person));
        EXPECT_EQ(s.own.size(), 32u);
    }
}

TEST_F(SignIn, ProfileOfEachRole) {
    auto viewer = sign_in(made.id_of(2), "vi-password");
    ASSERT_TRUE(viewer);
    // Comparing the whole text pins the names, their alphabetical order and the values together,
    // so a field added to the profile fails here until the text is extended. The id is spliced in
    // because it differs from vault to vault.
    EXPECT_EQ(json::dump_compact(signin_profile(**viewer)),
              R"({"admin":false,"allIssuers":false,"canWrite":false,"id":")" + made.id_of(2) +
                  R"(","issuers":["b"],"mustChange":false,"name":"Vi","rights":{"deleteInvoices":false,)"
                  R"("editIssued":false,"exportData":true,"manageClients":false,"manageIssuers":false,)"
                  R"("manageMedia":false,"manageTemplates":false,"sendInvoices":false},"role":"viewer"})");
    auto admin = sign_in(made.id_of(0), "ann-password");
    ASSERT_TRUE(admin);
    const Json profile = signin_profile(**admin);
    EXPECT_EQ(profile["admin"], true);
    EXPECT_EQ(profile["allIssuers"], true);
    EXPECT_EQ(profile["canWrite"], true);
    // An admin's access to all issuers is still spelled out as a list of ids, next to the
    // allIssuers flag.
    EXPECT_EQ(profile["issuers"], Json::array({"a", "b"}));
}

TEST_F(SignIn, RecoveryKeyAsTyped) {
    std::string lower = made.recovery_code;
    // The cast to unsigned char is needed because std::tolower is undefined for a negative char
    // value.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::string spaced = made.recovery_code;
    for (char& c : spaced)
        if (c == '-') c = ' ';
    std::string lookalikes = made.recovery_code;
    // The l is lower case on purpose: this row needs the folding of case and the mapping of
    // lookalikes to work together.
    for (char& c : lookalikes) {
        if (c == '0') c = 'O';
        if (c == '1') c = 'l';
    }
    std::string wrong = made.recovery_code;
    // Picks a replacement certain to differ: a leading A becomes B, and any other character
    // becomes A. Both are letters a code may contain, so the row fails for being the wrong key,
    // not for a strange character.
    wrong[0] = wrong[0] == 'A' ? 'B' : 'A';
    struct Row {
        const char* name;
        std::string typed;
        std::string want;
    };
    const Row rows[] = {
        {"as shown", made.recovery_code, "signed in"},
        {"lower case", lower, "signed in"},
        {"spaces for dashes", spaced, "signed in"},
        {"O for 0 and l for 1", lookalikes, "signed in"},
        {"one character off", wrong, "That recovery key is not right."},
        {"a person's password", "ann-password", "That recovery key is not right."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(error_of("recovery", r.typed), r.want);
    }
    auto state = sign_in("recovery", made.recovery_code);
    ASSERT_TRUE(state);
    EXPECT_EQ((*state)->id, "recovery");
    EXPECT_EQ((*state)->name, "Recovery key");
    EXPECT_TRUE(signin_is_admin(**state));
    // The recovery entry has admin rights but no key of its own, unlike the three people, whose
    // own_name is "own:" plus their id.
    EXPECT_FALSE((*state)->own_name.has_value());
}

TEST_F(SignIn, RefusalsLeaveTheFolderAsItWas) {
    struct Row {
        const char* name;
        std::string person, password, want;
    };
    // The unknown ids come with a password that is right for Ann, so the refusal must come from
    // the id. The first row drops just the last letter of her password.
    const Row rows[] = {
        {"wrong password", made.id_of(0), "ann-passwor", "Wrong password."},
        {"another person's password", made.id_of(1), "ann-password", "Wrong password."},
        {"empty password", made.id_of(0), "", "Wrong password."},
        {"unknown person", "p-000000000000", "ann-password", "Unknown person."},
        {"empty person id", "", "ann-password", "Unknown person."},
    };
    // Taken once before all the rows, so a write made by any of the refused attempts shows in the
    // comparison after the loop.
    const auto before = snapshot(folder);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(error_of(r.person, r.password), r.want);
    }
    EXPECT_EQ(snapshot(folder), before);
}

// Every field that decides access is signed; salt, keyring and mustChange of a person are not.
TEST_F(SignIn, TamperedVaultFile) {
    using Edit = std::function<void(Json&)>;
    struct Row {
        const char* name;
        Edit edit;
        std::string want;
    };
    const std::string untrusted = "vault.json was changed outside the app, so it is not trusted.";
    // All the rows sign in as Ed with the right password, so a refusal comes from the edit alone,
    // even where the edit touches somebody else's entry.
    const std::string ed = made.id_of(1);
    // The return type Json& is written out because a plain auto would return a copy, and the edits
    // would then change that copy instead of the vault.
    auto person = [](Json& v, std::size_t i) -> Json& { return v["people"][i]; };
    const SigningKey outsider = new_signing_key();
    // Changes to signed fields give the untrusted text. Salt and keyring are unsigned, so damage
    // there shows as a password that opens nothing, or as bad base64. Format and version have a
    // text of their own, and version 1.0 is refused like 2: the kind of number counts, not just
    // its value.
    const Row rows[] = {
        {"editor made admin", [&](Json& v) { person(v, 1)["role"] = "admin"; }, untrusted},
        {"editor given every issuer", [&](Json& v) { person(v, 1)["issuers"] = "all"; }, untrusted},
        {"editor given a right", [&](Json& v) { person(v, 1)["rights"]["deleteInvoices"] = true; }, untrusted},
        {"editor renamed", [&](Json& v) { person(v, 1)["name"] = "Eve"; }, untrusted},
        {"editor's grants swapped with the admin's",
         [&](Json& v) { std::swap(person(v, 1)["grants"], person(v, 0)["grants"]); }, untrusted},
        {"a person added", [&](Json& v) { v["people"].push_back(person(v, 2)); }, untrusted},
        {"recovery mustChange flipped", [&](Json& v) { v["recovery"]["mustChange"] = true; }, untrusted},
        // The password key is derived before the signature can be checked: other settings give
        // another key, which opens nothing.
        {"kdf changed", [&](Json& v) { v["kdf"]["t"] = 2; }, "Wrong password."},
        {"workspace id changed", [&](Json& v) { v["workspace"] = std::string(32, 'f'); }, untrusted},
        {"idle lock changed", [&](Json& v) { v["lockMinutes"] = 0; }, untrusted},
        {"issuer list changed", [&](Json& v) { v["issuers"].push_back("c"); }, untrusted},
        {"signing key replaced",
         [&](Json& v) { v["public"]["signing"] = base64_encode(outsider.public_key); }, untrusted},
        {"signature of another text", [&](Json& v) {
             // Made with the real admin key, but over the text "x": a genuine signature must also
             // belong to this vault's content.
             v["signature"] = base64_encode(sign_detached(*made.keys->admin, as_view("x")));
         }, untrusted},
        {"signature removed", [&](Json& v) { v.erase("signature"); }, untrusted},
        {"signature not base64", [&](Json& v) { v["signature"] = "**"; }, "The vault is damaged (bad base64)."},
        {"admin key swapped and re-signed by an outsider", [&](Json& v) {
             // This file agrees with itself: chain, public admin key and signature all fit the
             // outsider. It is refused because the chain does not start from the admin key that
             // Ed's keyring already trusts.
             v["public"]["admin"] = base64_encode(outsider.public_key);
             v["adminChain"] = Json::array({Json{{"pub", base64_encode(outsider.public_key)}}});
             sign_vault(v, outsider);
         }, untrusted},
        {"a forged link appended to the chain", [&](Json& v) {
             const std::string pub = base64_encode(outsider.public_key);
             // The new link is signed by the outsider. A valid link is signed by the admin key
             // before it, as in KeyringFollowsANewAdminKey.
             v["adminChain"].push_back(Json{{"pub", pub}, {"sig", base64_encode(sign_detached(outsider, as_view("admin:" + pub)))}});
             v["public"]["admin"] = pub;
             sign_vault(v, outsider);
         }, untrusted},
        {"chain emptied", [&](Json& v) { v["adminChain"] = Json::array(); }, untrusted},
        {"chain not an array", [&](Json& v) { v["adminChain"] = "x"; }, untrusted},
        {"format of another program", [&](Json& v) { v["format"] = "other"; },
         "This data folder was protected by a newer version of Tarnwick."},
        {"version 2", [&](Json& v) { v["version"] = 2; }, "This data folder was protected by a newer version of Tarnwick."},
        {"version 1.0", [&](Json& v) { v["version"] = 1.0; }, "This data folder was protected by a newer version of Tarnwick."},
        {"editor's salt changed", [&](Json& v) { person(v, 1)["salt"] = base64_encode(Bytes(16, 7)); }, "Wrong password."},
        {"editor's keyring from the admin entry", [&](Json& v) { person(v, 1)["keyring"] = person(v, 0)["keyring"]; },
         "Wrong password."},
        {"editor's keyring cut short", [&](Json& v) { person(v, 1)["keyring"] = "AAAA"; }, "Wrong password."},
        {"editor's salt not base64", [&](Json& v) { person(v, 1)["salt"] = "!"; }, "The vault is damaged (bad base64)."},
        {"editor's mustChange set (a person may change it)", [&](Json& v) { person(v, 1)["mustChange"] = true; },
         "signed in"},
    };
    const fs::path path = folder / "vault.json";
    const std::string original = read_text(path);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Json v = Json::parse(original);
        r.edit(v);
        write_json(path, v);
        // Taken after the edit is written, so the comparison shows that the sign-in itself changed
        // nothing, in the row that succeeds as well.
        const auto before = snapshot(folder);
        EXPECT_EQ(error_of(ed, "ed-password"), r.want);
        EXPECT_EQ(snapshot(folder), before);
        // Each row parses the original text anew; putting it back matters for the last check,
        // which needs the untouched vault on disk.
        write_text(path, original);
    }
    EXPECT_EQ(error_of(ed, "ed-password"), "signed in");
}

TEST_F(SignIn, UnreadableVault) {
    struct Row {
        const char* name;
        std::function<void()> make;
        std::string want;
    };
    const Row rows[] = {
        {"no vault.json", [&] { fs::remove(folder / "vault.json"); },
         "Could not read the vault: No such file or directory."},
        {"vault.json is a folder", [&] { fs::create_directory(folder / "vault.json"); },
         "Could not read the vault: Is a directory."},
        {"not JSON", [&] { write_text(folder / "vault.json", "{\"format\":"); }, "vault.json is damaged."},
        {"a list", [&] { write_text(folder / "vault.json", "[]"); },
         "This data folder was protected by a newer version of Tarnwick."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Clears what the row before left, whether file or folder, so that each make starts with
        // no vault.json. For the first row the remove inside make then finds nothing, which is no
        // error.
        fs::remove_all(folder / "vault.json");
        r.make();
        EXPECT_EQ(error_of(made.id_of(0), "ann-password"), r.want);
    }
}

TEST_F(SignIn, WithoutTheSharedGrantThereIsNoAccess) {
    Json v = made.vault;
    // Signing again with the real admin key gets the edit past the signature check, so the missing
    // grant is what stops the sign-in.
    v["people"][1]["grants"].erase("shared");
    sign_vault(v, *made.keys->admin);
    write_json(folder / "vault.json", v);
    EXPECT_EQ(error_of(made.id_of(1), "ed-password"), "This person has no access to the data.");
}

TEST_F(SignIn, DamagedGrants) {
    const Bytes ed_public = decode_public_key(json::json_get_str(made.vault["people"][1], "public")).value();
    struct Row {
        const char* name;
        const char* grant;
        Json value;
        std::string want;
    };
    // The values of 31 and 33 bytes are sealed to Ed's real key, so they open correctly and fail
    // on length, one byte either side of the 32 a key must have. The first row has the right
    // length but is sealed to another key.
    const Row rows[] = {
        {"issuer grant sealed to someone else", "issuer:a", seal_key_to(new_box_key_pair().public_key, Bytes(32, 1)),
         "A key could not be opened."},
        {"issuer grant of 31 bytes", "issuer:a", seal_key_to(ed_public, Bytes(31, 1)),
         "The vault is damaged (a key has the wrong length)."},
        {"issuer grant not a text", "issuer:a", 5, "A key could not be opened."},
        {"next grant not base64", "next:shared", "?", "The vault is damaged (bad base64)."},
        {"own key of 33 bytes", "", seal_key_to(ed_public, Bytes(33, 1)), "The vault is damaged (a key has the wrong length)."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Json v = made.vault;
        // A row that names a grant, such as issuer:a, replaces that grant; the row without a name
        // replaces the person's own key.
        if (*r.grant) v["people"][1]["grants"][r.grant] = r.value;
        else v["people"][1]["own"] = r.value;
        sign_vault(v, *made.keys->admin);
        write_json(folder / "vault.json", v);
        EXPECT_EQ(error_of(made.id_of(1), "ed-password"), r.want);
    }
}

// The admin key changed after Ed's keyring was written: the chain leads from the key Ed trusts to
// the new one, and Ed's keyring is renewed without a new signature.
TEST_F(SignIn, KeyringFollowsANewAdminKey) {
    const SigningKey next = new_signing_key();
    Json v = made.vault;
    const std::string pub = base64_encode(next.public_key);
    // The link holds the new public key and a signature by the old admin key over "admin:" plus
    // the key's base64 text.
    v["adminChain"].push_back(Json{{"pub", pub}, {"sig", base64_encode(sign_detached(*made.keys->admin, as_view("admin:" + pub)))}});
    v["public"]["admin"] = pub;
    sign_vault(v, next);
    write_json(folder / "vault.json", v);
    const std::string keyring_before = v["people"][1]["keyring"];

    auto state = sign_in(made.id_of(1), "ed-password");
    ASSERT_TRUE(state) << state.error().message;
    EXPECT_EQ((*state)->admin_pub, next.public_key);
    const Json after = read_json(folder / "vault.json");
    EXPECT_NE(after["people"][1]["keyring"], keyring_before);
    // The keyring changed while the signature stayed the same, which is possible because the
    // keyring is outside the signed text.
    EXPECT_EQ(after["signature"], v["signature"]);
    EXPECT_EQ(error_of(made.id_of(1), "ed-password"), "signed in");
}

TEST(SignInDelay, OneTwoFourEightSixteenThenThirty) {
    // The index is the number of failures. Up to two cost nothing, then the wait doubles: the
    // third gives 1 second, the seventh 16, and the eighth would give 32 but is capped at 30.
    const int want[] = {0, 0, 0, 1, 2, 4, 8, 16, 30, 30, 30};
    for (unsigned n = 0; n < std::size(want); ++n) {
        SCOPED_TRACE("failures " + std::to_string(n));
        EXPECT_EQ(signin_delay(n).count(), want[n]);
    }
    // A count this large must still end at the cap; it does not fit a signed 32-bit int, and
    // doubling that many times would overflow.
    EXPECT_EQ(signin_delay(4000000000u).count(), 30);
}

}  // namespace
}  // namespace tarnwick::vault
