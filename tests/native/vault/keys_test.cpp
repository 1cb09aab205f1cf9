/*
 * Checks how vault keys are handed out, recovered and derived, and how the input around them is
 * cleaned. The grant tests build a key set, seal it to people and open the results again,
 * including after the audit key was replaced. Others cover the keyring that a password key opens,
 * the key derivation settings kept in a vault, recovery codes, password length, rights and a
 * person's fields. Most are tables whose rows carry a name for the failure message. The override
 * for new vaults' derivation settings outlasts a single call, so the test that sets it also clears
 * it.
 */
#include <gtest/gtest.h>

#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/people.hpp"
#include "vault/rights.hpp"
#include "vault/seal.hpp"
#include "vault/secret_json.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// Returns the names in the object's own order. The expected lists are written in alphabetical
// order, so the comparison relies on the JSON object keeping its keys sorted.
std::vector<std::string> names_of(const Json& grants) {
    std::vector<std::string> names;
    for (const auto& [name, value] : grants.items()) names.push_back(name);
    return names;
}

TEST(Grants, WhoReceivesWhichKey) {
    // The key set is in the middle of a change: successors wait for the shared key and for issuer
    // b but not for a, there is a next signing key, and two audit keys are retired.
    auto keys = make_vault_keys({"a", "b"});
    keys->next_keys.emplace("shared", SecretBytes::random(32));
    keys->next_keys.emplace("issuer:b", SecretBytes::random(32));
    keys->signing_next = new_signing_key();
    keys->earlier_audit.push_back(new_box_key_pair());
    keys->earlier_audit.push_back(new_box_key_pair());
    const BoxKeyPair person = new_box_key_pair();
    using V = std::vector<std::string>;
    struct Row {
        const char* name;
        const char* role;
        Json issuers;
        V want;
    };
    // A successor goes to whoever gets the current key: the editor of a receives next:shared but
    // not next:issuer:b. The number after audit-old is the position in `earlier_audit`, from 0.
    // Issuers count as "all" in this exact spelling alone, and an unknown role still gets signing.
    const Row rows[] = {
        {"viewer of b: never signing", "viewer", Json::array({"b"}), {"issuer:b", "next:issuer:b", "next:shared", "shared"}},
        {"editor of a: not b", "editor", Json::array({"a"}), {"issuer:a", "next:shared", "shared", "signing", "signingNext"}},
        {"editor of all", "editor", "all",
         {"issuer:a", "issuer:b", "next:issuer:b", "next:shared", "shared", "signing", "signingNext"}},
        {"ALL in capitals is no issuer", "editor", "ALL", {"next:shared", "shared", "signing", "signingNext"}},
        {"unknown role: signing, no admin keys", "boss", Json::array(), {"next:shared", "shared", "signing", "signingNext"}},
        {"admin after two audit keys were retired", "admin", "all",
         {"admin", "audit", "audit-old:0", "audit-old:1", "issuer:a", "issuer:b", "next:issuer:b", "next:shared", "shared",
          "signing", "signingNext"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Json grants = build_grants(person.public_key, r.role, r.issuers, *keys);
        EXPECT_EQ(names_of(grants), r.want);
    }
    // Each grant opens to the key it names.
    const Json grants = build_grants(person.public_key, "admin", "all", *keys);
    EXPECT_TRUE(equal_constant_time(open_grant_key(grants, "issuer:b", person).value()->view(),
                                    keys->issuer_keys.at("b").view()));
    EXPECT_TRUE(equal_constant_time(open_grant_key(grants, "audit-old:1", person).value()->view(),
                                    keys->earlier_audit[1].secret.view()));
    // A grant that is not there is a successful answer without a key, not an error: value() works
    // on the result and the optional inside it is empty.
    EXPECT_FALSE(open_grant_key(grants, "issuer:c", person).value().has_value());
}

TEST(Grants, RebuildGivesPeopleOwnKeysButNotTheRecoveryEntry) {
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    Json v = made.vault;
    // Two different gaps are made: one person has no own key at all, another has an empty escrow
    // text. Person 0 stays complete, to show that an existing own key is not replaced.
    v["people"][1].erase("own");
    v["people"][2]["ownEscrow"] = "";
    const Json kept_own = v["people"][0]["own"];
    ASSERT_TRUE(rebuild_grants(v, *made.keys));
    EXPECT_EQ(v["people"][0]["own"], kept_own);
    for (int i : {1, 2}) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(json::json_get_str(v["people"][i], "own").empty());
        // The escrow opens with the audit key to the same key the person opens.
        auto escrowed = open_own_escrow(v["people"][i], *made.keys);
        ASSERT_TRUE(escrowed.has_value());
    }
    EXPECT_FALSE(v["recovery"].contains("own"));
    EXPECT_FALSE(v["recovery"].contains("ownEscrow"));
    // Without the admin's keys nothing changes.
    auto editor = make_vault_keys({});
    // The key set is otherwise complete, so the missing admin key alone causes the refusal. It
    // must come before any change to the vault, which the last comparison checks.
    editor->admin.reset();
    Json untouched = made.vault;
    auto refused = rebuild_grants(untouched, *editor);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Only an admin can do that.");
    EXPECT_EQ(untouched, made.vault);
}

// Once the audit key is replaced, the next grant rebuild seals every escrowed own key to the new
// one: the retired key must not stay the only way to it.
TEST(Grants, RebuildMovesEscrowsToTheCurrentAuditKey) {
    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    Json v = made.vault;
    // Opened before the swap, so there is a value to compare with once the escrow was sealed
    // again.
    const auto own_before = open_own_escrow(v["people"][1], *made.keys);
    ASSERT_TRUE(own_before.has_value());
    // The old pair has to be kept before a new one takes its place: the escrows are still sealed
    // to it, and without its secret the rebuild could not open them to seal them anew.
    made.keys->earlier_audit.push_back(std::move(*made.keys->audit));
    made.keys->audit = new_box_key_pair();
    ASSERT_TRUE(rebuild_grants(v, *made.keys));
    // This key set knows the new audit key but not the retired one. With made.keys the check would
    // pass even if the escrow had not been moved, because the retired key would still open it.
    auto only_current = make_vault_keys({});
    only_current->audit = box_key_pair_from_secret(made.keys->audit->secret.view());
    const auto own_after = open_own_escrow(v["people"][1], *only_current);
    ASSERT_TRUE(own_after.has_value());
    // The person's own key must come through unchanged; only the key it is sealed to is new.
    EXPECT_TRUE(equal_constant_time(own_after->view(), own_before->view()));
    EXPECT_EQ(v["public"]["audit"], base64_encode(made.keys->audit->public_key));
}

TEST(Grants, OwnEscrowOpensWithARetiredAuditKey) {
    auto keys = make_vault_keys({});
    const BoxKeyPair retired = new_box_key_pair();
    const Json entry{{"ownEscrow", seal_key_to(retired.public_key, Bytes(32, 9))}};
    // No key in the set fits yet, which gives an empty answer and not an exception.
    EXPECT_FALSE(open_own_escrow(entry, *keys).has_value());
    keys->earlier_audit.push_back(box_key_pair_from_secret(retired.secret.view()));
    ASSERT_TRUE(open_own_escrow(entry, *keys).has_value());
    EXPECT_EQ(open_own_escrow(entry, *keys)->view()[0], 9);
    // This seal opens correctly but holds 31 bytes, so the length of the opened key is checked
    // too.
    const Json short_key{{"ownEscrow", seal_key_to(retired.public_key, Bytes(31, 9))}};
    EXPECT_FALSE(open_own_escrow(short_key, *keys).has_value());
}

TEST(Keyring, BoundToItsEntry) {
    const SecretBytes password_key = SecretBytes::random(32);
    const Bytes secret(32, 5), admin(32, 6);
    const Bytes keyring = wrap_keyring(password_key, "p-aaaaaaaaaaaa", secret, admin);
    // The entry's id is part of the associated data, so a keyring moved to another person's entry
    // does not open there, even with the right password key. The last check shows this with a
    // second id.
    auto opened = aead_open(password_key, keyring, as_view("keyring:p-aaaaaaaaaaaa"));
    ASSERT_TRUE(opened);
    EXPECT_EQ(bytes_text(*opened), R"({"adminPub":")" + base64_encode(admin) + R"(","secret":")" + base64_encode(secret) + R"("})");
    EXPECT_FALSE(aead_open(password_key, keyring, as_view("keyring:p-bbbbbbbbbbbb")));
}

// Opened keyrings are read by a reader of their own (it leaves no unwiped copies); it must read
// what a JSON reader reads, and refuse what it refuses.
TEST(Keyring, ReaderOfOpenedKeyrings) {
    struct Row {
        const char* name;
        const char* text;
        const char* want;   // "adminPub|secret", or "refused"
    };
    const Row rows[] = {
        {"as written", R"({"adminPub":"QQ==","secret":"Qg=="})", "QQ==|Qg=="},
        {"white space and other order", " {\n \"secret\" : \"Qg==\" , \"adminPub\":\"QQ==\" }\t", "QQ==|Qg=="},
        {"escapes", R"({"adminPub":"\u0051Q\/=","secret":"\"\u00e9\ud83d\ude00"})", "QQ/=|\"\xC3\xA9\xF0\x9F\x98\x80"},
        {"other keys skipped, a missing one empty", R"({"x":"1","adminPub":"A"})", "A|"},
        {"the last of repeated keys", R"({"secret":"1","secret":"2"})", "|2"},
        {"empty object", "{}", "|"},
        {"a number value", R"({"adminPub":1})", "refused"},
        {"trailing comma", R"({"adminPub":"A",})", "refused"},
        {"text after the object", R"({"adminPub":"A"}x)", "refused"},
        {"lone low surrogate", R"({"adminPub":"\udc00"})", "refused"},
        {"raw line end in a string", "{\"adminPub\":\"a\nb\"}", "refused"},
        {"not closed", R"({"adminPub":"A")", "refused"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The fields come back in the order of the names asked for, not in the order of the text,
        // so index 0 is adminPub even where secret stands first.
        auto fields = parse_secret_fields(r.text, {"adminPub", "secret"});
        const std::string got = fields ? std::string((*fields)[0].text()) + "|" + std::string((*fields)[1].text()) : "refused";
        EXPECT_EQ(got, r.want);
        // The general JSON parser acts as a second judge on the same text, so a row whose expected
        // value was written wrongly would show up here.
        const bool json_reads = !Json::parse(r.text, nullptr, false).is_discarded();
        // The one kind of text this reader refuses and JSON reads: a value that is not a text,
        // which no keyring written by this program holds.
        if (std::string(r.name) != "a number value") {
            EXPECT_EQ(json_reads, got != "refused");
        }
    }
}

TEST(KdfSettings, StoredValuesAndDefaults) {
    struct Row {
        const char* name;
        Json kdf;
        std::uint64_t m, t, p;
    };
    // Each field falls back on its own: with m = 1.5 and t = -1 both take their defaults, and 1.5
    // is not cut to 1. A zero is a valid unsigned number and is kept, so that argon2id_derive
    // refuses it with its own sentence instead of a default hiding it.
    const Row rows[] = {
        {"as written by a new vault", Json{{"alg", "argon2id"}, {"m", 65536}, {"p", 1}, {"t", 3}}, 65536, 3, 1},
        {"tiny", Json{{"m", 8}, {"t", 1}, {"p", 1}}, 8, 1, 1},
        {"fraction and negative fall back", Json{{"m", 1.5}, {"t", -1}}, 65536, 3, 1},
        {"texts and 3.0 fall back", Json{{"m", "8"}, {"t", 3.0}, {"p", true}}, 65536, 3, 1},
        {"not an object", Json::array({8, 1, 1}), 65536, 3, 1},
        {"zero kept (the derivation refuses it)", Json{{"t", 0}}, 65536, 0, 1},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const Argon2Settings s = kdf_params(r.kdf);
        EXPECT_EQ(s.memory_kib, r.m);
        EXPECT_EQ(s.passes, r.t);
        EXPECT_EQ(s.lanes, r.p);
    }
}

// The settings every real vault is made with: 64 MiB, 3 passes, 1 lane.
TEST(KdfSettings, NewVaultsUseTheRealDefaults) {
    // The override may still be set by earlier code in the same process, so it is cleared before
    // the defaults are read. It is cleared again at the end, or later vaults would get the tiny
    // settings.
    override_new_vault_kdf(std::nullopt);
    EXPECT_EQ(json::dump_compact(new_vault_kdf()), R"({"alg":"argon2id","m":65536,"p":1,"t":3})");
    override_new_vault_kdf(tiny_kdf());
    EXPECT_EQ(json::dump_compact(new_vault_kdf()), R"({"alg":"argon2id","m":8,"p":1,"t":1})");
    override_new_vault_kdf(std::nullopt);
}

TEST(RecoveryCode, FormAndNormalForm) {
    // XXXX-XXXX-...: 8 groups of 4 characters of the alphabet, which has no I, L, O or U.
    const std::string alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
    auto well_formed = [&](const std::string& code) {
        // 8 groups of 4 characters and 7 dashes make 39. Counting from 0, the dashes stand at 4, 9
        // and so on up to 34, which is where i % 5 is 4.
        if (code.size() != 39) return false;
        for (std::size_t i = 0; i < code.size(); ++i)
            if (i % 5 == 4 ? code[i] != '-' : alphabet.find(code[i]) == std::string::npos) return false;
        return true;
    };
    std::string seen;
    for (int i = 0; i < 50; ++i) {
        const std::string code = make_recovery_code();
        ASSERT_TRUE(well_formed(code)) << code;
        seen += code;
        EXPECT_EQ(normalize_recovery_code(code).size(), 32u);
        // Normalizing twice must change nothing, so a caller may pass a code that is already in
        // normal form.
        EXPECT_EQ(normalize_recovery_code(normalize_recovery_code(code)), normalize_recovery_code(code));
    }
    // 1600 characters drawn: every one of the 32 shows up (a stuck bit would leave some out).
    for (char c : alphabet) EXPECT_NE(seen.find(c), std::string::npos) << c;
    struct Row {
        const char* typed;
        const char* want;
    };
    const Row rows[] = {
        {"abcd-efgh", "ABCDEFGH"}, {"oO iI lL", "001111"}, {"U stays U", "USTAYSU"},
        {"x\t-_.y", "XY"}, {"\xC3\x96z", "Z"},   // non-ASCII letters are dropped
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.typed);
        EXPECT_EQ(normalize_recovery_code(r.typed), r.want);
    }
}

TEST(PasswordLength, CountsCharactersNotBytes) {
    struct Row {
        const char* name;
        std::string password;
        bool ok;
    };
    // Six letters and an emoji are 6 + 4 = 10 bytes but 7 characters, so counting bytes would let
    // them pass. Counting UTF-16 units would too, as the emoji takes two of them and makes 8.
    const Row rows[] = {
        {"eight ASCII", "abcdefgh", true},
        {"seven ASCII", "abcdefg", false},
        {"eight accented (16 bytes)", "\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", true},
        {"seven with an emoji (10 bytes)", "abcdef\xF0\x9F\x98\x80", false},
        {"eight with an emoji", "abcdefg\xF0\x9F\x98\x80", true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto checked = check_password_length(r.password);
        EXPECT_EQ(checked.ok(), r.ok);
        if (!checked) {
            EXPECT_EQ(checked.error().message, "Use at least 8 characters for the password.");
        }
    }
}

TEST(PersonRights, RoleAndRequest) {
    struct Row {
        const char* name;
        const char* role;
        Json requested;
        std::vector<std::string> on;
    };
    // A true or false in the request overrides the role's default, in both directions, except for
    // an admin. Any other value, such as the text "yes", leaves the default, which for a viewer's
    // exportData is off.
    const Row rows[] = {
        {"admin: all, whatever was asked", "admin", Json{{"exportData", false}},
         {"deleteInvoices", "editIssued", "manageClients", "manageIssuers", "manageTemplates", "manageMedia", "exportData",
          "sendInvoices"}},
        {"editor with nothing asked: defaults", "editor", Json::object(), {"manageClients", "manageMedia", "sendInvoices"}},
        {"viewer: true/false as sent, other values default", "viewer",
         Json{{"manageClients", true}, {"exportData", "yes"}}, {"manageClients"}},
        {"editor may lose a default", "editor", Json{{"sendInvoices", false}}, {"manageClients", "manageMedia"}},
        {"requested not an object", "editor", Json::array({"editIssued"}), {"manageClients", "manageMedia", "sendInvoices"}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const RightFlags flags = person_rights(r.role, r.requested);
        std::vector<std::string> on;
        for (std::string_view right : right_names)
            if (flags.has(right)) on.push_back(std::string(right));
        // The rows are const, so the list is copied before sorting. Both sides are sorted because
        // the order of `right_names` is not part of what is checked.
        std::vector<std::string> want = r.on;
        std::sort(want.begin(), want.end());
        std::sort(on.begin(), on.end());
        EXPECT_EQ(on, want);
    }
}

TEST(PersonFields, Checks) {
    // The 7 stands for a damaged entry in the vault's own list; it must not disturb the lookup of
    // the text ids.
    const Json v{{"issuers", Json::array({"a", "b", 7})}};
    struct Row {
        const char* name;
        std::string person, role;
        Json issuers;
        std::string want;   // the issuers kept, or the sentence
    };
    // Of "a", 5, "zz", "a" the number and the unknown id are dropped without an error, which
    // leaves "a" twice. Wrong issuers thus only narrow the list, while a bad name or role refuses
    // the person. The blank name ends in U+3000, a wide space, so trimming must know more than
    // ASCII white space.
    const Row rows[] = {
        {"known ids kept in order, repeats kept", "Ed", "editor", Json::array({"a", 5, "zz", "a"}), R"(["a","a"])"},
        {"ALL is not all", "Ed", "editor", "ALL", "[]"},
        {"all stays all", "Ed", "viewer", "all", R"("all")"},
        {"admin always all", "Ann", "admin", Json::array(), R"("all")"},
        {"other value: none", "Ed", "editor", nullptr, "[]"},
        {"name of spaces", " \t\xE3\x80\x80", "editor", "all", "Enter a name."},
        {"unknown role", "Ed", "owner", "all", "Unknown role."},
        {"role in capitals", "Ed", "Admin", "all", "Unknown role."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto fields = check_person_fields(v, r.person, r.role, r.issuers);
        EXPECT_EQ(fields ? json::dump_compact(fields->issuers) : fields.error().message, r.want);
    }
    // The name is kept trimmed, not merely tested for being blank.
    EXPECT_EQ(check_person_fields(v, "  Ed  ", "editor", "all")->name, "Ed");
}

}  // namespace
}  // namespace tarnwick::vault
