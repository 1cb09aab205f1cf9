/*
 * Tests how vault.json is verified, written and summarised. The chain tests build a small vault in
 * memory with three_links and pass it through walk, which turns either outcome into one string, so
 * a key and a refusal are compared the same way. The signing-key rows stay in memory too. The
 * save, signed-form and status tests work on a real folder from make_test_vault, and each owns its
 * TempFolder, so no files pass from one test to another.
 */
#include <gtest/gtest.h>

#include "vault/keys.hpp"
#include "vault/status.hpp"
#include "vault/test_vault.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

const std::string untrusted = "vault.json was changed outside the app, so it is not trusted.";

// keys[i] is the whole pair behind link i, so a test can start a walk at any link or sign with its
// key.
struct Chain {
    Json vault;
    std::vector<SigningKey> keys;
};

// A vault whose admin key changed twice: three links, each signed by the one before.
Chain three_links() {
    Chain c;
    for (int i = 0; i < 3; ++i) c.keys.push_back(new_signing_key());
    // The first link carries no sig because no key came before it; a walk has to start from a key
    // the caller already holds.
    c.vault = Json{{"adminChain", Json::array({Json{{"pub", base64_encode(c.keys[0].public_key)}}})}};
    for (int i = 1; i < 3; ++i) {
        const std::string pub = base64_encode(c.keys[i].public_key);
        // What is signed is "admin:" followed by the base64 text of the new key, not its raw
        // bytes. Link 1 is signed with keys[0] and link 2 with keys[1].
        c.vault["adminChain"].push_back(
            Json{{"pub", pub}, {"sig", base64_encode(sign_detached(c.keys[i - 1], as_view("admin:" + pub)))}});
    }
    // public.admin has to repeat the key of the last link; the first row of BrokenChains breaks
    // only this.
    c.vault["public"]["admin"] = base64_encode(c.keys[2].public_key);
    return c;
}

std::string walk(const Json& vault, ByteView from) {
    auto key = walk_admin_chain(vault, from);
    return key ? base64_encode(*key) : key.error().message;
}

TEST(AdminChain, VerifiesFromEachOfItsKeys) {
    const Chain c = three_links();
    const std::string current = base64_encode(c.keys[2].public_key);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("from link " + std::to_string(i));
        EXPECT_EQ(walk(c.vault, c.keys[i].public_key), current);
    }
    // A key that stands in no link is refused, even though the chain itself is intact.
    EXPECT_EQ(walk(c.vault, new_signing_key().public_key), untrusted);
}

TEST(AdminChain, BrokenChains) {
    using Edit = std::function<void(Json&)>;
    struct Row {
        const char* name;
        Edit edit;
        std::string want;
    };
    // After the swap, the link signed by keys[1] comes right after keys[0], so its signature no
    // longer fits its place. The 63-byte sig is valid base64, so it gets the refusal for a bad
    // signature and not the one for bad text.
    const Row rows[] = {
        {"last link differs from public.admin",
         [](Json& v) { v["public"]["admin"] = base64_encode(new_signing_key().public_key); }, untrusted},
        {"middle link re-pointed", [](Json& v) { v["adminChain"][1]["pub"] = base64_encode(new_signing_key().public_key); },
         untrusted},
        {"links swapped", [](Json& v) { std::swap(v["adminChain"][1], v["adminChain"][2]); }, untrusted},
        {"a link's sig not base64", [](Json& v) { v["adminChain"][2]["sig"] = "@"; }, "The vault is damaged (bad base64)."},
        {"a link's sig of 63 bytes", [](Json& v) { v["adminChain"][2]["sig"] = base64_encode(Bytes(63, 0)); }, untrusted},
        {"public.admin missing", [](Json& v) { v.erase("public"); }, untrusted},
    };
    const Chain c = three_links();
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // Each row edits its own copy, so one broken chain does not carry over to the next row.
        Json v = c.vault;
        r.edit(v);
        EXPECT_EQ(walk(v, c.keys[0].public_key), r.want);
    }
}

TEST(VaultFile, SavedTextIsStable) {
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    const std::string first = read_text(made.folder / "vault.json");
    EXPECT_EQ(first.substr(0, 4), "{\n  ");
    // The saved text ends at its last character, with no newline after it.
    EXPECT_NE(first.back(), '\n');
    auto loaded = load_vault(made.folder);
    ASSERT_TRUE(loaded);
    // Saving exactly what was loaded must give the same bytes, so a load and save without edits
    // leaves no difference.
    ASSERT_TRUE(save_vault(made.folder, *loaded));
    EXPECT_EQ(read_text(made.folder / "vault.json"), first);
    EXPECT_FALSE(fs::exists(made.folder / "vault.tmp"));

    // A link planted at the temporary's name is not followed.
    write_text(tmp / "outside.txt", "precious");
    fs::create_symlink(tmp / "outside.txt", made.folder / "vault.tmp");
    ASSERT_TRUE(save_vault(made.folder, *loaded));
    EXPECT_EQ(read_text(tmp / "outside.txt"), "precious");
    EXPECT_EQ(read_text(made.folder / "vault.json"), first);
}

TEST(VaultFile, SignedFormLeavesOutWhatAPersonChangesAlone) {
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    const Json form = signed_form(made.vault);
    EXPECT_FALSE(form.contains("signature"));
    for (const Json& person : form["people"]) {
        EXPECT_FALSE(person.contains("salt"));
        EXPECT_FALSE(person.contains("keyring"));
        EXPECT_FALSE(person.contains("mustChange"));
        EXPECT_TRUE(person.contains("grants"));
    }
    EXPECT_FALSE(form["recovery"].contains("salt"));
    // mustChange is dropped for people but kept for the recovery entry, so changing it there
    // changes the signed form.
    EXPECT_TRUE(form["recovery"].contains("mustChange"));
    EXPECT_TRUE(verify_vault_signature(made.vault, made.keys->admin_pub));
}

TEST(VaultFile, SigningKeys) {
    struct Row {
        const char* name;
        Json public_keys;
        std::string want;   // the number of keys, or the sentence
    };
    const std::string a = base64_encode(new_signing_key().public_key), b = base64_encode(new_signing_key().public_key);
    // It has the right length of 32 bytes, so it passes the length check and is refused as a
    // point, with another sentence than the 31-byte row.
    Bytes not_a_point(32, 0);
    not_a_point[0] = 2;   // small order
    const Row rows[] = {
        {"signing only", Json{{"signing", a}}, "1"},
        {"during a key change", Json{{"signing", a}, {"signingNext", b}}, "2"},
        {"empty signingNext skipped", Json{{"signing", a}, {"signingNext", ""}}, "1"},
        {"31 bytes", Json{{"signing", base64_encode(Bytes(31, 1))}}, "The vault is damaged (a key has the wrong length)."},
        {"not a valid point", Json{{"signing", base64_encode(not_a_point)}}, "vault.json is damaged."},
        {"not base64", Json{{"signing", "#"}}, "The vault is damaged (bad base64)."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto keys = vault_signing_keys(Json{{"public", r.public_keys}});
        EXPECT_EQ(keys ? std::to_string(keys->size()) : keys.error().message, r.want);
    }
}

TEST(VaultStatus, Summary) {
    TempFolder tmp;
    const fs::path folder = tmp / "data";
    // The folder does not exist yet, which counts as unprotected and not as an error.
    EXPECT_EQ(json::dump_compact(vault_status_summary(folder)), R"({"protected":false})");
    TestVault made = make_test_vault(folder);
    Json want_people = Json::array();
    for (int i = 0; i < 3; ++i) want_people.push_back(Json{{"id", made.ids[i]}, {"name", made.vault["people"][i]["name"]}});
    EXPECT_EQ(vault_status_summary(folder),
              (Json{{"lockMinutes", 15}, {"people", want_people}, {"plainLeftovers", false}, {"protected", true}}));
    write_text(folder / "invoices.json", "{}");
    Json v = made.vault;
    v.erase("lockMinutes");
    v["people"][1].erase("name");
    // The edited vault is not signed again, and the summary still answers from it.
    write_json(folder / "vault.json", v);
    const Json summary = vault_status_summary(folder);
    // The field was erased above, so this 15 is the default and not the value make_test_vault
    // wrote.
    EXPECT_EQ(summary["lockMinutes"], 15);
    EXPECT_EQ(summary["plainLeftovers"], true);
    EXPECT_EQ(summary["people"][1], (Json{{"id", made.ids[1]}, {"name", nullptr}}));
    EXPECT_EQ(person_name_by_id(folder, made.ids[0]), "Ann");
    // An entry without a name falls back to its id, as does an id nobody has.
    EXPECT_EQ(person_name_by_id(folder, made.ids[1]), made.ids[1]);
    EXPECT_EQ(person_name_by_id(folder, "p-nobody"), "p-nobody");
    // Text that does not parse still counts as protected, so a damaged vault.json is not reported
    // as a plain folder.
    write_text(folder / "vault.json", "[");
    EXPECT_EQ(json::dump_compact(vault_status_summary(folder)), R"({"error":"vault.json is damaged.","protected":true})");
}

}  // namespace
}  // namespace tarnwick::vault
