// The vault_setup command: the answer the page shows once, the new admin signed in at once, the
// activity entry, argument and folder errors, and what a failed switch leaves signed in.
#include "main/setup_command.hpp"

#include <gtest/gtest.h>

#include <cerrno>

#include "command_harness.hpp"
#include "media/media_store.hpp"
#include "vault/template_store.hpp"
#include "vault/workspace_parts.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/text.hpp"
#include "vault/activity_log.hpp"
#include "vault/crypto.hpp"
#include "vault/folder_state.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/switch_on.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

// The signed-in person and the key derivation setting live outside the fixture object, so both are
// reset before and after each test. Someone left signed in by one test would otherwise change what
// signed_in_id() reports in the next.
class SetupCommand : public CommandHarness {
protected:
    SetupCommand() {
        forget();
        // Setup derives keys from the password, and the disk fault test runs one whole setup per
        // file operation, so these settings must be in place before any test body starts.
        vault::override_new_vault_kdf(tiny_kdf());
    }
    ~SetupCommand() override {
        forget();
        // An empty optional removes the override, so fixtures that run later in the same process
        // don't inherit it.
        vault::override_new_vault_kdf(std::nullopt);
    }
    // The state is moved into a local, which is destroyed at the closing brace, after the
    // temporary holding the lock has already gone.
    static void forget() { auto gone = lock_sign_in().take(); }

    // Folds three outcomes into one value that tests tell apart by type: an object for success, a
    // string for an error answer, and null when dispatch itself fails. A null passes neither
    // is_object() nor is_string(), so it can't be mistaken for a proper refusal.
    Json setup(const std::string& name, const std::string& password) {
        auto d = dispatch("vault_setup", Payload::of_json(Json{{"name", name}, {"password", password}}));
        if (!d) return nullptr;
        if (d->answer.kind == Answer::Kind::error) return d->answer.error;
        return d->answer.value;
    }
    // The pointer refers to state guarded by the lock, so `access` stays a named local until the
    // id has been copied into the returned string.
    std::string signed_in_id() {
        auto access = lock_sign_in();
        const vault::SignInState* state = access.person_in(data);
        return state ? state->id : "nobody";
    }
};

TEST_F(SetupCommand, AnswersTheRecoveryKeyAndSignsTheAdminIn) {
    // None of these three levels exists yet, so setup has to create the parents as well as the
    // folder itself.
    data = tmp / "not" / "yet" / "there";
    const Json answer = setup("  Ann  ", "password1");
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    const std::string code = answer["code"];
    EXPECT_EQ(code.size(), 39u);
    const Json& profile = answer["profile"];
    // The blanks around the name are trimmed: "  Ann  " goes in and "Ann" comes back. The log
    // entry checked below must carry the same trimmed form.
    EXPECT_EQ(profile["name"], "Ann");
    EXPECT_EQ(profile["admin"], true);
    EXPECT_EQ(profile["role"], "admin");
    EXPECT_EQ(profile["mustChange"], false);
    EXPECT_EQ(signed_in_id(), profile["id"]);

    // The page's status and the activity log see the new admin.
    const Json status = dispatch("vault_status", Payload::of_json(Json::object()))->answer.value;
    EXPECT_EQ(status["protected"], true);
    EXPECT_EQ(status["signedIn"]["id"], profile["id"]);
    const Json log = dispatch("vault_log", Payload::of_json(Json::object()))->answer.value;
    // The folder is new, so the entry written by setup has to be the only one.
    ASSERT_EQ(log["entries"].size(), 1u) << log.dump();
    EXPECT_EQ(log["entries"][0]["action"], "vault.setup");
    EXPECT_EQ(log["entries"][0]["user"], Json({{"id", profile["id"]}, {"name", "Ann"}}));

    // The code shown is the recovery key.
    EXPECT_TRUE(vault::open_vault_keys(data, "recovery", text::to_valid_utf8(code)));
    // setup() returns the bare message, without the "error: " prefix that run() puts before it in
    // the tests below. The refusal must also leave the sign-in alone: Ann stays, Bob doesn't
    // replace her.
    EXPECT_EQ(setup("Bob", "password2"), "This data folder is already protected.");
    EXPECT_EQ(signed_in_id(), profile["id"]);
}

// Uses run() with raw arguments because setup() always sends both fields as strings and so can't
// express a missing name or a numeric password. The rows share one folder, which works because
// each must leave it without a vault.json.
TEST_F(SetupCommand, Refusals) {
    struct Row {
        const char* name;
        Json args;
        std::string want;
    };
    // Order and limits matter here. The third row breaks both rules, a blank name and a
    // one-character password, and expects the name error, so the name is checked first. "1234567"
    // has 7 characters, one below the minimum of 8.
    const Row rows[] = {
        {"name missing", Json{{"password", "password1"}},
         "error: invalid args `name` for command `vault_setup`: command vault_setup missing required key name"},
        {"password not a text", Json{{"name", "Ann"}, {"password", 12345678}},
         "error: invalid args `password` for command `vault_setup`: invalid type: integer `12345678`, expected a string"},
        {"name of blanks before a short password", Json{{"name", " "}, {"password", "x"}}, "error: Enter your name."},
        {"short password", Json{{"name", "Ann"}, {"password", "1234567"}},
         "error: Use at least 8 characters for the password."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(run("vault_setup", Payload::of_json(r.args)), r.want);
        EXPECT_FALSE(fs::exists(data / "vault.json"));
        EXPECT_EQ(signed_in_id(), "nobody");
    }
}

TEST_F(SetupCommand, FolderThatCannotBeCreated) {
    // A regular file stands where a parent directory is needed, so creating the folder fails with
    // "Not a directory". The message names the full data path, not the file in the way.
    write_text(tmp / "file", "in the way");
    data = tmp / "file" / "data";
    EXPECT_EQ(run("vault_setup", R"({"name":"Ann","password":"password1"})"),
              "error: Could not create " + data.string() + ": Not a directory.");
}

TEST_F(SetupCommand, NewAdminReplacesAnEarlierSignIn) {
    // A vault in a second folder supplies a real earlier sign-in, which the new admin's must
    // displace once setup succeeds in `data`.
    TestVault other = make_test_vault(tmp / "other");
    auto earlier = vault::open_vault_keys(other.folder, other.id_of(0), "ann-password");
    ASSERT_TRUE(earlier) << earlier.error().message;
    lock_sign_in().store(std::move(*earlier));
    const Json answer = setup("Ann", "password1");
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    EXPECT_EQ(signed_in_id(), answer["profile"]["id"]);
}

TEST_F(SetupCommand, FailedCheckKeepsTheEarlierSignInAndThePlainFolder) {
    TestVault other = make_test_vault(tmp / "other");
    auto earlier = vault::open_vault_keys(other.folder, other.id_of(0), "ann-password");
    ASSERT_TRUE(earlier) << earlier.error().message;
    // Copied now because the next line moves the state out of `earlier`, which can't be read for
    // the id afterwards.
    const std::string earlier_id = (*earlier)->id;
    lock_sign_in().store(std::move(*earlier));
    write_text(data / "invoices.json", R"({"issuers":[{"id":"a","name":"A"}],"invoices":[{"id":"i","issuerId":"a"}]})");
    const auto before = snapshot(data);

    // Starts from the real media functions and replaces two of them, so the final comparison of
    // images is made to fail while the rest of setup runs as usual.
    vault::MediaSealing media = media_sealing();
    media.seal_library = [](const fs::path&, const vault::SecretBytes&, const vault::SigningKey&) {
        return Result<vault::SealedMediaLibrary>(
            vault::SealedMediaLibrary{{}, {{"0123456789abcdef0123456789abcdef", vault::Bytes{1, 2}}}});
    };
    // Returns {1, 3} where the sealing step above reported {1, 2} for the image. The one differing
    // byte is what triggers the mismatch error.
    media.read_image = [](const fs::path&, const vault::SignInState&, const std::string&) {
        return Result<vault::Bytes>(vault::Bytes{1, 3});
    };
    // Called directly rather than through dispatch, since this is where the altered media
    // functions can be passed in.
    const webview::Answer answer = setup_vault(data, "Ann", "password1", media);
    EXPECT_EQ(show(answer),
              "error: Protection was not switched on, your data is unchanged: An encrypted image didn't match the "
              "original.");
    EXPECT_FALSE(vault::vault_exists(data));
    EXPECT_EQ(snapshot(data).at("invoices.json"), before.at("invoices.json"));
    {
        // The inner block releases the lock before the next setup, which has to store its new
        // admin behind that same lock.
        auto access = lock_sign_in();
        EXPECT_TRUE(access.person_in(other.folder) && access.person_in(other.folder)->id == earlier_id);
    }
    // The retry goes through the command with the real media functions. Its success shows that the
    // failed attempt left nothing behind that blocks another one.
    const Json again = setup("Ann", "password1");
    ASSERT_TRUE(again.is_object()) << again.dump();
}

// A plain folder with every kind of readable item, each carrying the canary, and a media library
// of two images as the media library writes it.
constexpr std::string_view canary = "CANARY-51c9";

// The two vectors run in parallel: image_bytes[i] is the content stored under image_ids[i], and
// expect_full_folder_opens indexes both with the same i.
struct FullFolder {
    std::vector<std::string> image_ids;
    std::vector<std::string> image_bytes;
};

FullFolder write_full_folder(const fs::path& folder) {
    const std::string c(canary);
    write_json(folder / "invoices.json",
               Json{{"version", 2},
                    {"issuers", Json::array({Json{{"id", "a"}, {"name", "A " + c}}, Json{{"id", "b"}, {"name", "B"}}})},
                    {"clients", Json::array({Json{{"id", "c1"}, {"name", "Client " + c}}})},
                    {"invoices", Json::array({Json{{"id", "i1"}, {"issuerId", "a"}, {"number", "1 " + c}},
                                              Json{{"id", "i2"}, {"issuerId", "b"}, {"number", "2 " + c}}})}});
    write_text(folder / "templates" / "classic.zip", "PK classic " + c);
    // The space in the name matters: this is the one file the full folder test expects to stay as
    // it was, canary included.
    write_text(folder / "templates" / "my template.zip", "PK spaced " + c);
    // The upper-case extension must still count as a template, since the file is read back later
    // under the id "Report".
    write_text(folder / "templates" / "Report.ZIP", "PK report " + c);
    write_text(folder / "backups" / "invoices-2026-09-28.json", "{\"old\":\"" + c + "\"}");
    write_text(folder / "backups" / "templates" / "classic-2026-09-28.zip", "PK older " + c);
    write_text(folder / "backups" / "media" / "gone.png", "\x89PNG\r\n\x1a\n gone " + c);
    FullFolder made;
    Json images = Json::array();
    for (std::string_view text : {"first", "second"}) {
        const std::string bytes = "\x89PNG\r\n\x1a\n " + std::string(text) + " " + c;
        // The id is the first 32 hex digits of the content's SHA-256. The file name and the
        // library entry must both use it, or the entry would point at no file.
        const std::string id = vault::sha256_hex(bytes).substr(0, 32);
        write_text(folder / "media" / (id + ".png"), bytes);
        // The size must match the bytes written: 8 for the PNG signature, a space, the text, a
        // space and the 11-character canary, which makes 26 for "first" and 27 for "second".
        images.push_back(Json{{"id", id}, {"name", text}, {"type", "image/png"}, {"ext", "png"},
                              {"size", bytes.size()}, {"w", 1}, {"h", 1}, {"tags", Json::array()},
                              {"by", Json{{"id", ""}, {"name", ""}}}, {"added", 1790000000}});
        made.image_ids.push_back(id);
        made.image_bytes.push_back(bytes);
    }
    write_text(folder / "media" / "library.json", json::dump_compact(Json{{"images", images}, {"version", 1}}));
    return made;
}

// Signs in anew and reads every item of the full folder back; `before` is the plain folder.
void expect_full_folder_opens(const fs::path& folder, const std::string& password, const FullFolder& made,
                              const std::map<std::string, std::string>& before) {
    auto vault_json = vault::load_vault(folder);
    // A failed ASSERT leaves only this helper, not the test that called it, so a caller that loops
    // has to check HasFailure() itself.
    ASSERT_TRUE(vault_json) << vault_json.error().message;
    // Callers know only the password, so the id comes from vault.json. Setup on a plain folder
    // creates a single person, the admin, who is therefore the first entry.
    auto state = vault::open_vault_keys(folder, (*vault_json)["people"][0]["id"].get<std::string>(), password);
    ASSERT_TRUE(state) << state.error().message;
    auto loaded = vault::load_data_protected(folder, **state);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_EQ(vault::canonical_data_copy(Json::parse(*loaded)),
              vault::canonical_data_copy(Json::parse(before.at("invoices.json"))));
    for (const auto& [id, original] : {std::pair{"classic", "templates/classic.zip"}, {"Report", "templates/Report.ZIP"}}) {
        auto read = vault::read_sealed_template(folder, **state, id);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(bytes_text(*read), before.at(original));
    }
    for (std::size_t i = 0; i < made.image_ids.size(); ++i) {
        // The context holds a raw pointer to the state, so `state` has to outlive the read.
        auto read = media::media_read_by_id(media::MediaContext{folder, state->get()}, made.image_ids[i]);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(bytes_text(*read), made.image_bytes[i]);
    }
    // Old backups end up flat in one folder: backups/templates/classic-2026-09-28.zip becomes
    // backups/legacy/classic-2026-09-28.zip.sealed. The subfolder is dropped, and the suffix
    // follows the full old name.
    for (const auto& [sealed, original] :
         {std::pair{"backups/legacy/invoices-2026-09-28.json.sealed", "backups/invoices-2026-09-28.json"},
          {"backups/legacy/classic-2026-09-28.zip.sealed", "backups/templates/classic-2026-09-28.zip"},
          {"backups/legacy/gone.png.sealed", "backups/media/gone.png"}}) {
        auto opened = vault::box_open(*(*state)->audit, vault::as_view(read_text(folder / sealed)));
        ASSERT_TRUE(opened) << sealed;
        EXPECT_EQ(opened->text(), before.at(original));
    }
}

TEST_F(SetupCommand, FullFolderIsProtectedWithNothingReadableLeft) {
    const FullFolder made = write_full_folder(data);
    const auto before = snapshot(data);
    const Json answer = setup("Ann", "password1");
    ASSERT_TRUE(answer.is_object()) << answer.dump();
    forget();
    expect_full_folder_opens(data, "password1", made, before);
    // Walks whatever is on disk now instead of a list of expected names, so a leftover plain copy
    // or temporary file under an unforeseen name is caught too.
    for (const auto& [path, content] : snapshot(data)) {
        if (path == "templates/my template.zip") {
            EXPECT_EQ(content, before.at(path));
        } else {
            EXPECT_EQ(content.find(canary), std::string::npos) << "readable data in " << path;
        }
    }
}

// The whole command with the real media library: a disk fault at any one file operation leaves
// the plain folder untouched and answers an error, or answers success for a folder that opens.
TEST_F(SetupCommand, DiskFaultAtEveryOperationAnswersTheTruth) {
    const fs::path pristine = tmp / "pristine";
    const FullFolder made = write_full_folder(pristine);
    const auto before = snapshot(pristine);
    fs::copy(pristine, data, fs::copy_options::recursive);
    // Zeroes the counter so that the fault-free run below measures exactly the operations of one
    // setup. The loop then places one fault at each position from 1 to that count.
    files::seam::reset();
    ASSERT_TRUE(setup("Ann", "password1").is_object());
    const std::uint64_t steps = files::seam::count();
    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("operation " + std::to_string(at));
        // Clears the admin signed in by the previous round, otherwise the "nobody" check after a
        // failed setup would see that person.
        forget();
        fs::remove_all(data);
        fs::copy(pristine, data, fs::copy_options::recursive);
        files::seam::reset({at, files::seam::Fault::fail_once, EIO});
        const Json answer = setup("Ann", "password1");
        // The fault is disarmed before the checks, because they read files themselves and could
        // otherwise run into it.
        files::seam::reset();
        // What is on disk decides which answer was right: a vault requires success and a matching
        // sign-in, no vault requires an error and nobody signed in.
        if (vault::vault_exists(data)) {
            EXPECT_TRUE(answer.is_object()) << "protected, but answered " << answer.dump();
            EXPECT_EQ(signed_in_id(), answer["profile"]["id"]);
            expect_full_folder_opens(data, "password1", made, before);
        } else {
            EXPECT_TRUE(answer.is_string()) << "success answered for a plain folder";
            EXPECT_EQ(signed_in_id(), "nobody");
            const auto now = snapshot(data);
            // Compares each original file by path and content, with "<gone>" standing for a
            // missing one. Extra files from the failed attempt aren't compared.
            for (const auto& [path, content] : before) EXPECT_EQ(now.count(path) ? now.at(path) : "<gone>", content) << path;
        }
        // Stops at the first operation that fails a check, so its output isn't buried under the
        // rounds that follow.
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarnwick::main
