// Known answers from a second implementation of the formats (independent_check.py: Python with
// ctypes on the system's libsodium and libargon2), in both directions: what we write, it reads;
// what it writes, we read; one flipped bit is refused by both.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "vault/activity_log.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

// Talks to the script through two files in a temporary folder. GoogleTest builds a new fixture for
// each test, so tests share no files, but within one test each call overwrites the request and
// answer of the call before.
class Independent : public ::testing::Test {
protected:
    TempFolder tmp;

    // Runs the script with `request` and returns its answer; a failure to run fails the test.
    Json ask(const Json& request) {
        // The script is found next to this source file, through the path the compiler was given,
        // so the source tree must be present when the test runs.
        const fs::path script = fs::path(__FILE__).parent_path() / "independent_check.py";
        const fs::path in = tmp / "request.json", out = tmp / "answer.json";
        write_text(in, json::dump_compact(request));
        // The single quotes keep a path with spaces as one word for the shell.
        const std::string command = "python3 '" + script.string() + "' < '" + in.string() + "' > '" + out.string() + "'";
        const int status = std::system(command.c_str());
        EXPECT_EQ(status, 0) << "the independent check could not run: " << command;
        // With exceptions turned off, text that is not JSON becomes a discarded value, which the
        // next check reports together with the raw output. EXPECT is used here because ASSERT
        // cannot stand in a function that returns a value.
        Json answer = Json::parse(read_text(out), nullptr, false);
        EXPECT_FALSE(answer.is_discarded()) << read_text(out);
        return answer;
    }
};

TEST_F(Independent, Argon2idSettings) {
    struct Row {
        const char* name;
        std::size_t salt_bytes;
        Argon2Settings settings;
    };
    const Row rows[] = {
        {"one lane, 16-byte salt (libsodium here)", 16, {64, 2, 1}},
        {"two lanes (reference code here)", 16, {64, 1, 2}},
        {"8-byte salt (reference code here)", 8, {32, 3, 1}},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        // The salt is new on each run, so agreement cannot rest on a stored answer. It travels as
        // base64 because JSON strings cannot carry arbitrary bytes.
        Bytes salt(r.salt_bytes);
        random_bytes(salt);
        // The password has a non-ASCII letter, so both sides must hash the same UTF-8 bytes.
        auto ours = argon2id_derive("pässword", salt, r.settings);
        ASSERT_TRUE(ours);
        const Json theirs = ask({{"op", "argon2id"}, {"password", "pässword"}, {"salt", base64_encode(salt)},
                                 {"m", r.settings.memory_kib}, {"t", r.settings.passes}, {"p", r.settings.lanes}});
        EXPECT_EQ(theirs["key"], base64_encode(ours->view()));
    }
}

TEST_F(Independent, SealedFilesBothWays) {
    auto keys = make_vault_keys({});
    // The last two bytes are a UTF-8 letter after the closing brace, so the content is not valid
    // JSON as a whole: sealing must carry it as plain bytes and not interpret it.
    const Bytes plain{'{', '"', 'x', '"', ':', '1', '}', 0xC3, 0xA9};
    // These fields are the same for opening and sealing; each request below starts from them and
    // adds its own.
    const Json common{{"kind", "template"}, {"id", "tpl-1"}, {"key", "shared"}, {"data_key", base64_encode(keys->shared.view())},
                      {"verify_keys", Json::array({base64_encode(keys->signing->public_key)})}};
    const SealedItem item{"template", "tpl-1", "shared", "A template"};

    // Ours, opened there; then one flipped bit inside the sealed bytes, refused there and here.
    const Bytes file = seal_file("template", "tpl-1", "shared", keys->shared, *keys->signing, plain);
    Json request = common;
    request["op"] = "open_envelope";
    request["file"] = bytes_text(file);
    EXPECT_EQ(ask(request)["plain"], base64_encode(plain));
    Json envelope = Json::parse(file);
    // The data is decoded, changed and encoded again, so both the base64 and the JSON stay well
    // formed. The refusal must then come from the signature and not from a reader. Byte 30 must
    // exist, so the sealed data has to be longer than the 9 plain bytes.
    Bytes sealed = vault_base64_decode(envelope["data"].get<std::string>()).value();
    sealed[30] ^= 0x04;
    envelope["data"] = base64_encode(sealed);
    request["file"] = json::dump_compact(envelope);
    EXPECT_EQ(ask(request)["refused"], "signature");
    // Parsing looks at the form and still succeeds; the changed bit is refused in the opening
    // step.
    auto flipped = sealed_file_parse(as_view(json::dump_compact(envelope)), "A template");
    ASSERT_TRUE(flipped);
    EXPECT_FALSE(sealed_file_open(*flipped, item, *keys, {keys->signing->public_key}));

    // Theirs, opened here.
    request = common;
    request["op"] = "seal_envelope";
    // The script signs with our seed, so its file must verify under the public key handed to
    // sealed_file_open below.
    request["seed"] = base64_encode(keys->signing->seed.view());
    request["plain"] = base64_encode(plain);
    const std::string theirs = ask(request)["file"];
    auto parsed = sealed_file_parse(as_view(theirs), "A template");
    ASSERT_TRUE(parsed);
    auto opened = sealed_file_open(*parsed, item, *keys, {keys->signing->public_key});
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(*opened, plain);
}

TEST_F(Independent, TheirVaultOpensHere) {
    const fs::path folder = tmp / "theirs";
    fs::create_directories(folder);
    const std::string code = make_recovery_code();
    // The script gets the recovery code already in normal form, while the last row below passes it
    // as made, with its dashes. That row therefore works only if open_vault_keys normalizes the
    // code itself. The 16 KiB of memory is the least that two lanes accept.
    const Json made = ask({{"op", "make_vault"},
                           {"folder", folder.string()},
                           {"kdf", Json{{"m", 16}, {"t", 2}, {"p", 2}}},
                           {"issuers", Json::array({"a"})},
                           {"recovery_password", normalize_recovery_code(code)},
                           {"people", Json::array({Json{{"name", "Ann"}, {"role", "admin"}, {"issuers", "all"}, {"password", "ann-password"}},
                                                   Json{{"name", "Vi"}, {"role", "viewer"}, {"issuers", Json::array()},
                                                        {"password", "vi-password"}}})}});
    struct Row {
        const char* name;
        std::string person, password;
        bool admin, signing;
    };
    const Row rows[] = {
        {"admin", made["ids"][0], "ann-password", true, true},
        {"viewer", made["ids"][1], "vi-password", false, false},
        {"recovery key as typed", "recovery", code, true, true},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto state = open_vault_keys(folder, r.person, r.password);
        ASSERT_TRUE(state) << state.error().message;
        // All three ways in must reach the same shared key; they differ in whether the admin and
        // signing keys come with it.
        EXPECT_EQ(base64_encode((*state)->shared.view()), made["shared"]);
        EXPECT_EQ((*state)->admin.has_value(), r.admin);
        EXPECT_EQ((*state)->signing.has_value(), r.signing);
    }
    // One bit of their vault changed: refused here as it would be there.
    Json v = read_json(folder / "vault.json");
    // This turns the viewer into an editor and leaves the password right, so the refusal is due to
    // the signature over the vault and not to a failed sign-in.
    v["people"][1]["role"] = "editor";
    write_json(folder / "vault.json", v);
    auto refused = open_vault_keys(folder, made["ids"][1].get<std::string>(), "vi-password");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "vault.json was changed outside the app, so it is not trusted.");
    EXPECT_EQ(ask({{"op", "check_vault"}, {"folder", folder.string()}, {"person", made["ids"][1]}, {"password", "vi-password"}})["refused"],
              "signature");
}

TEST_F(Independent, OurVaultOpensThere) {
    TestVault made = make_test_vault(tmp / "ours");
    const Json request{{"op", "check_vault"}, {"folder", made.folder.string()}, {"person", made.id_of(1)}, {"password", "ed-password"}};
    EXPECT_EQ(ask(request)["shared"], base64_encode(made.keys->shared.view()));
    // The script takes the password as it stands, so the code is normalized before it is sent.
    Json recovery = request;
    recovery["person"] = "recovery";
    recovery["password"] = normalize_recovery_code(made.recovery_code);
    EXPECT_EQ(ask(recovery)["shared"], base64_encode(made.keys->shared.view()));
    // The changed copy is written over the file that the first two requests read, so it has to
    // come after them.
    Json v = made.vault;
    v["people"][1]["issuers"] = "all";
    write_json(made.folder / "vault.json", v);
    EXPECT_EQ(ask(request)["refused"], "signature");
}

TEST_F(Independent, ActivityLogBothWays) {
    TestVault made = make_test_vault(tmp / "ours", {usual_people()[0]});
    FakeClock clock;
    // A fixed time makes the whole entry predictable, so it can be compared as text below.
    clock.now = 1790000001;
    for (const char* action : {"signin", "invoice.add", "signout"})
        ASSERT_TRUE(append_audit_line(made.folder, Json{{"id", "p-1"}, {"name", "Ann"}}, action, "t", Json::object(), clock));
    const Json audit_secret = base64_encode(made.keys->audit->secret.view());
    Json theirs = ask({{"op", "read_log"}, {"folder", made.folder.string()}, {"audit_secret", audit_secret}});
    EXPECT_EQ(theirs["chain_ok"], true);
    ASSERT_EQ(theirs["entries"].size(), 3u);
    EXPECT_EQ(json::dump_compact(theirs["entries"][1]),
              R"({"action":"invoice.add","detail":{},"t":1790000001,"target":"t","user":{"id":"p-1","name":"Ann"}})");

    // Its time, 5, lies far before the lines already written, yet the log must read as intact:
    // entries keep the order they were appended in, whatever their time says.
    const Json entry{{"action", "media.add"}, {"detail", Json::object()}, {"t", 5}, {"target", "x"}, {"user", {{"id", "p-2"}, {"name", "B"}}}};
    // Only the public audit key is sent, so adding a line needs no secret, while the read requests
    // send the secret one. The answer is not used; `ask` itself checks that the script ran.
    ask({{"op", "append_log"}, {"folder", made.folder.string()}, {"audit_public", base64_encode(made.keys->audit->public_key)},
         {"entry", entry}});
    // This line follows one that the script wrote, so our chain must continue from a line made
    // elsewhere.
    ASSERT_TRUE(append_audit_line(made.folder, Json{{"id", "p-1"}, {"name", "Ann"}}, "after", "", Json::object(), clock));
    const Json ours = read_activity_log(made.folder, *made.keys);
    EXPECT_EQ(ours["ok"], true) << json::dump_compact(ours["problems"]);
    ASSERT_EQ(ours["entries"].size(), 5u);
    EXPECT_EQ(ours["entries"][3]["action"], "media.add");
    // seq counts from 1 while the array counts from 0, so 3 + 1 + 1 lines end with seq 5 at index
    // 4.
    EXPECT_EQ(ours["entries"][4]["seq"], 5);
    EXPECT_EQ(ask({{"op", "read_log"}, {"folder", made.folder.string()}, {"audit_secret", audit_secret}})["chain_ok"], true);
}

}  // namespace
}  // namespace tarnwick::vault
