// Switching protection on: what it refuses, what a protected folder holds afterwards, that
// everything sealed opens again for a fresh sign-in, that the check after writing catches sealed
// copies that differ, and that a disk fault or a kill at any file operation leaves either the
// untouched plain folder or a complete protected one.
#include "vault/switch_on.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>

#include "shared/files.hpp"
#include "vault/folder_state.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/template_store.hpp"
#include "vault/test_vault.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

// Planted in the workspace, templates, images and backups, so searching the files for this one
// text finds a copy that was left readable.
constexpr std::string_view canary = "CANARY-7f3a";
// expect_opens signs in with this password, so a folder handed to it must have been switched on
// with it.
constexpr std::string_view password = "correct horse";

// The workspace of the full folder: two issuers (listed b before a, so order is kept, not
// sorted), clients, invoices of each issuer and one of none.
Json full_data() {
    // A std::string copy is needed because a string_view cannot be joined to a literal with +.
    const std::string c(canary);
    return Json{{"version", 2},
                {"issuers", Json::array({Json{{"id", "iss-b"}, {"name", "Beta " + c}},
                                         Json{{"id", "iss-a"}, {"name", "Alpha " + c}}})},
                {"clients", Json::array({Json{{"id", "c-2"}, {"name", "Client two " + c}},
                                         Json{{"id", "c-1"}, {"name", "Client one " + c}}})},
                {"invoices", Json::array({Json{{"id", "i-1"}, {"issuerId", "iss-a"}, {"number", "A-1 " + c}},
                                          Json{{"id", "i-2"}, {"issuerId", "iss-b"}, {"number", "B-1 " + c}},
                                          Json{{"id", "i-3"}, {"issuerId", "iss-a"}, {"number", "A-2 " + c}},
                                          Json{{"id", "i-4"}, {"number", "loose " + c}}})},
                {"languages", Json::array({Json{{"code", "de"}, {"note", c}}})}};
}

// The plain media library the fake sealing below reads: media/library.json and one file per image.
struct PlainImage {
    std::string id, ext, bytes;
};
// The contents are held as text with raw bytes in it. In the second image the blank after \xFF
// also ends the hex escape, which would otherwise take in any hex digits that follow.
const std::vector<PlainImage> plain_images = {
    {"0123456789abcdef0123456789abcdef", "png", "\x89PNG\r\n\x1a\n image one " + std::string(canary)},
    {"fedcba9876543210fedcba9876543210", "jpg", "\xFF\xD8\xFF image two " + std::string(canary)},
};

// A folder as a plain installation leaves it, every kind of item carrying the canary.
void write_full_folder(const fs::path& folder) {
    const std::string c(canary);
    write_json(folder / "invoices.json", full_data());
    // A leftover of an interrupted save. It holds readable data too, so the switch has to delete
    // it along with invoices.json.
    write_text(folder / "invoices.json.tmp", "{\"left\": \"" + c + "\"}");
    // The blank after \x04 matters: without it the c of classic would be read as one more hex
    // digit.
    write_text(folder / "templates" / "classic.zip", "PK\x03\x04 classic " + c);
    // The blank makes this name no valid template id, so the file is neither sealed nor deleted.
    // Report.ZIP below is taken despite its upper-case ending.
    write_text(folder / "templates" / "my template.zip", "PK\x03\x04 spaced " + c);
    write_text(folder / "templates" / "Report.ZIP", "PK\x03\x04 report " + c);
    write_text(folder / "backups" / "invoices-2026-09-28.json", "{\"old\": \"" + c + "\"}");
    write_text(folder / "backups" / "templates" / "classic-2026-09-28.zip", "PK\x03\x04 older " + c);
    write_text(folder / "backups" / "media" / "library-2026-09-28.json", "{\"images\": \"" + c + "\"}");
    write_text(folder / "backups" / "media" / "deleted.PNG", "\x89PNG deleted " + c);
    Json index{{"version", 1}, {"images", Json::array()}};
    for (const PlainImage& image : plain_images) {
        write_text(folder / "media" / (image.id + "." + image.ext), image.bytes);
        // The fake library finds each image by joining id and ext to a file name, so both must
        // match the file written just above.
        index["images"].push_back(Json{{"id", image.id}, {"ext", image.ext}});
    }
    write_json(folder / "media" / "library.json", index);
}

// Where each sealed original of the full folder must be found again after the switch.
const std::vector<std::pair<std::string, std::string>> sealed_templates = {{"classic", "templates/classic.zip"},
                                                                          {"Report", "templates/Report.ZIP"}};
// Backups from three folders end up side by side in backups/legacy, each under its file name plus
// .sealed. The subfolder is not part of the new name, so two backups can compete for one.
const std::vector<std::pair<std::string, std::string>> sealed_backups = {
    {"backups/legacy/invoices-2026-09-28.json.sealed", "backups/invoices-2026-09-28.json"},
    {"backups/legacy/classic-2026-09-28.zip.sealed", "backups/templates/classic-2026-09-28.zip"},
    {"backups/legacy/library-2026-09-28.json.sealed", "backups/media/library-2026-09-28.json"},
    {"backups/legacy/deleted.PNG.sealed", "backups/media/deleted.PNG"},
};

// Called inside the fake sealing after the library is sealed: lets a test replace a sealed copy
// with another one before the check reads it back.
using Meddle = std::function<void(const fs::path& folder, const SecretBytes& shared, const SigningKey& signing)>;
// Turns what the fake reader read into what it answers.
using Misread = std::function<Result<Bytes>(Bytes)>;

// A small stand-in for the media library, through the file layer so the fault seam counts it:
// every image and the index sealed under "shared", images read back by id.
MediaSealing fake_media(Meddle meddle = {}, Misread misread = {}) {
    // Both functions take their hooks by value, so they stay usable after fake_media has returned.
    // An empty hook means plain, faithful behaviour.
    MediaSealing media;
    media.seal_library = [meddle](const fs::path& folder, const SecretBytes& shared,
                                  const SigningKey& signing) -> Result<SealedMediaLibrary> {
        SealedMediaLibrary out;
        const fs::path index_path = folder / "media" / "library.json";
        auto index = files::read_all_text(index_path);
        // A folder without a library is a normal case and gives an empty result. Other read errors
        // are passed on, so that an unreadable library is not mistaken for an absent one.
        if (files::is_missing(index)) return out;
        if (!index) return index.error();
        const Json parsed = Json::parse(*index);
        for (const Json& record : parsed["images"]) {
            const std::string id = record["id"];
            const fs::path path = folder / "media" / (id + "." + record["ext"].get<std::string>());
            auto bytes = files::read_all(path);
            if (!bytes) return bytes.error();
            // The kind "media", the id and "shared" are given again when read_image opens the
            // file, so the two places must be changed together.
            const Bytes sealed = seal_file("media", id, "shared", shared, signing, *bytes);
            if (auto written = files::write_file_atomic(folder / "media" / (id + ".bin"), sealed); !written)
                return written.error();
            // The original is reported here, not deleted: until the switch has succeeded, it is
            // the copy a failed attempt falls back on.
            out.replaced.push_back(path);
            // The bytes are moved out after sealing, because seal_file still reads them. They
            // travel with the result as the original that an image read back can be compared with.
            out.images.push_back({id, std::move(*bytes)});
        }
        const Bytes sealed_index = seal_file("media-index", "shared", "shared", shared, signing, as_view(*index));
        if (auto written = files::write_file_atomic(folder / "media" / "library.bin", sealed_index); !written)
            return written.error();
        out.replaced.push_back(index_path);
        // Runs once the images and the index are sealed. The tests replace or remove a sealed
        // template, workspace part or backup here, so they rely on switch_on having written those
        // before it calls seal_library.
        if (meddle) meddle(folder, shared, signing);
        return out;
    };
    media.read_image = [misread](const fs::path& folder, const SignInState& state, const std::string& id) -> Result<Bytes> {
        auto bytes = files::read_all(folder / "media" / (id + ".bin"));
        // Whatever the read error was, the answer is this one text, which names the image.
        if (!bytes) return fail("The image " + id + " is missing from the media folder.");
        auto vault = load_vault(folder);
        if (!vault) return vault.error();
        // The keys for checking the file's signature come from the vault on disk, while the key
        // that opens it comes from the signed-in state.
        auto keys = vault_signing_keys(*vault);
        if (!keys) return keys.error();
        auto envelope = sealed_file_parse(*bytes, "An image");
        if (!envelope) return envelope.error();
        auto plain = sealed_file_open(*envelope, {"media", id, "shared", "An image"}, state, *keys);
        // A failed open is returned as it is; misread sees bytes only after they were opened
        // correctly, so it imitates a wrong answer, not a damaged file.
        if (!plain || !misread) return plain;
        return misread(std::move(*plain));
    };
    return media;
}

// symlink_status does not follow links, so a link whose target is gone still counts as present,
// where exists on the path itself would say no.
bool present(const fs::path& path) { return fs::exists(fs::symlink_status(path)); }

class SwitchOn : public ::testing::Test {
protected:
    // The override is global and makes deriving a key cheap, which matters for the tests that
    // switch on and sign in again after every file operation.
    void SetUp() override { override_new_vault_kdf(tiny_kdf()); }
    void TearDown() override {
        // The fault plan is global as well. One left armed by a test that stopped early would
        // strike file operations that come after it.
        seam::reset();
        override_new_vault_kdf(std::nullopt);
    }

    TempFolder tmp;
    fs::path folder = tmp / "data";
};

// Everything a fresh sign-in as the vault's admin must find, compared with the plain folder
// `before` held; fails the test on the first difference.
void expect_opens(const fs::path& folder, const std::map<std::string, std::string>& before) {
    // A failed ASSERT leaves this helper but not the test that called it, so the loops over faults
    // ask HasFailure themselves.
    ASSERT_TRUE(present(vault_file_path(folder)));
    auto vault = load_vault(folder);
    ASSERT_TRUE(vault) << vault.error().message;
    // The admin who switched protection on is the first person in the vault, so no id has to be
    // passed in.
    const std::string admin_id = (*vault)["people"][0]["id"];
    auto state = open_vault_keys(folder, admin_id, password);
    ASSERT_TRUE(state) << state.error().message;

    auto loaded = load_data_protected(folder, **state);
    ASSERT_TRUE(loaded) << loaded.error().message;
    // The parts are put together again on loading, so the two sides are compared in canonical form
    // and not as text.
    EXPECT_EQ(canonical_data_copy(Json::parse(*loaded)), canonical_data_copy(Json::parse(before.at("invoices.json"))));
    for (const auto& [id, original] : sealed_templates) {
        auto read = read_sealed_template(folder, **state, id);
        ASSERT_TRUE(read) << id << ": " << read.error().message;
        EXPECT_EQ(bytes_text(*read), before.at(original)) << id;
    }
    const MediaSealing media = fake_media();
    for (const PlainImage& image : plain_images) {
        auto read = media.read_image(folder, **state, image.id);
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(bytes_text(*read), image.bytes);
    }
    for (const auto& [sealed, original] : sealed_backups) {
        // Old backups are sealed to the audit key and not to the shared one, so it takes a state
        // holding that key, such as an admin's, to open them.
        auto opened = box_open(*(*state)->audit, as_view(read_text(folder / sealed)));
        ASSERT_TRUE(opened) << sealed;
        EXPECT_EQ(opened->text(), before.at(original)) << sealed;
    }
}

// The plain folder as it was: no vault.json and every original byte for byte (sealed copies
// written beside them may remain).
void expect_plain_as_before(const fs::path& folder, const std::map<std::string, std::string>& before) {
    EXPECT_FALSE(present(vault_file_path(folder)));
    const auto now = snapshot(folder);
    // Goes through the old files alone, so sealed copies that a failed attempt added are not
    // counted as a difference.
    for (const auto& [path, content] : before) {
        auto found = now.find(path);
        // This has to be an ASSERT, because the next line reads through the iterator.
        ASSERT_NE(found, now.end()) << path << " is gone";
        EXPECT_EQ(found->second, content) << path << " changed";
    }
}

// The files a plain folder holds that the switch deletes once it has succeeded.
std::set<std::string> deleted_originals() {
    // Left out on purpose is "templates/my template.zip", the one original that stays readable.
    // The sealed tables are reused, so an item added there is expected to be deleted too.
    std::set<std::string> paths{"invoices.json", "invoices.json.tmp", "media/library.json"};
    for (const auto& [id, original] : sealed_templates) paths.insert(original);
    for (const auto& [sealed, original] : sealed_backups) paths.insert(original);
    for (const PlainImage& image : plain_images) paths.insert("media/" + image.id + "." + image.ext);
    return paths;
}

TEST_F(SwitchOn, FullFolderIsSealedAndOpensAgainForAFreshSignIn) {
    write_full_folder(folder);
    const auto before = snapshot(folder);
    // The name comes with blanks and a tab around it and must be stored trimmed;
    // PasswordLengthCountsCodePoints shows that a password is not.
    auto done = switch_on(folder, "  Ann Admin \t", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(done->state->name, "Ann Admin");
    EXPECT_TRUE(signin_is_admin(*done->state));
    expect_opens(folder, before);

    // No readable copy is left but the template whose name is no valid id.
    const auto after = snapshot(folder);
    for (const std::string& path : deleted_originals()) EXPECT_FALSE(after.contains(path)) << path;
    EXPECT_EQ(after.at("templates/my template.zip"), before.at("templates/my template.zip"));
    // Searches every file in the folder, vault.json and the sealed copies included, so a readable
    // leftover is found wherever it lies.
    for (const auto& [path, content] : after)
        if (path != "templates/my template.zip") {
            EXPECT_EQ(content.find(canary), std::string::npos) << "readable data in " << path;
        }
    // The id keeps the case of the file name; just the ending, .ZIP here, is replaced by .bin.
    EXPECT_TRUE(after.contains("templates/Report.bin"));
}

TEST_F(SwitchOn, RecoveryKeyIsShownOnceAndOpensTheVault) {
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    const std::string& code = done->code;
    // Eight groups of four characters and the seven dashes between them: 32 + 7 = 39.
    ASSERT_EQ(code.size(), 39u);
    for (std::size_t i = 0; i < code.size(); ++i) {
        // Counting from 0, the dashes are at 4, 9 and so on up to 34, where the remainder by 5 is
        // 4. The letters I, L, O and U do not occur, which lets sign-in read a typed O as 0 and l
        // as 1.
        if (i % 5 == 4) EXPECT_EQ(code[i], '-') << code;
        else EXPECT_EQ(std::string_view("ILOU").find(code[i]), std::string_view::npos) << code;
    }
    auto state = open_vault_keys(folder, "recovery", code);
    ASSERT_TRUE(state) << state.error().message;
    EXPECT_EQ((*state)->name, "Recovery key");
    EXPECT_TRUE(signin_is_admin(**state));
}

TEST_F(SwitchOn, NewVaultFileHoldsTheAdminTheRecoveryEntryAndTheIssuersInDataOrder) {
    write_json(folder / "invoices.json", full_data());
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    auto vault = load_vault_trusted(folder, *done->state);
    ASSERT_TRUE(vault) << vault.error().message;
    const Json& v = *vault;
    // Issuers keep the order of the data, b before a; sorting them would fail here.
    EXPECT_EQ(v["issuers"], Json::array({"iss-b", "iss-a"}));
    EXPECT_EQ(v["lockMinutes"], 15);
    EXPECT_EQ(v["format"], "tarnwick-vault");
    EXPECT_EQ(v["version"], 1);
    // No character outside the lower-case hex digits may be found, and together with the length
    // this means 16 bytes written as hex.
    EXPECT_EQ(v["workspace"].get<std::string>().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(v["workspace"].get<std::string>().size(), 32u);
    ASSERT_EQ(v["adminChain"].size(), 1u);
    // The first link holds a key without a signature, as no earlier admin key exists to sign it.
    // The extra parentheses keep the macro from splitting the braces at their comma.
    EXPECT_EQ(v["adminChain"][0], (Json{{"pub", v["public"]["admin"]}}));
    ASSERT_EQ(v["people"].size(), 1u);
    const Json& admin = v["people"][0];
    const std::string id = admin["id"];
    // An id is "p-" and 12 hex digits, 14 characters in all; the search starts at 2 to skip the
    // prefix.
    EXPECT_TRUE(id.starts_with("p-") && id.size() == 14 && id.find_first_not_of("0123456789abcdef", 2) == std::string::npos)
        << id;
    EXPECT_EQ(admin["role"], "admin");
    EXPECT_EQ(admin["issuers"], "all");
    EXPECT_EQ(admin["mustChange"], false);
    EXPECT_EQ(admin["rights"], default_rights("admin").to_json());
    EXPECT_TRUE(admin.contains("own") && admin.contains("ownEscrow"));
    const Json& recovery = v["recovery"];
    EXPECT_EQ(recovery["name"], "Recovery key");
    EXPECT_EQ(recovery["role"], "admin");
    EXPECT_FALSE(recovery.contains("own"));
    // The admin holds every key the vault made: both issuers, signing, audit and admin.
    EXPECT_EQ(done->state->issuer_keys.size(), 2u);
    EXPECT_TRUE(done->state->signing && done->state->audit && done->state->admin);
}

TEST_F(SwitchOn, NewVaultUsesTheRealKeyDerivationSettings) {
    // Undoes the cheap settings from SetUp, so this vault is made with the ones a real folder
    // gets.
    override_new_vault_kdf(std::nullopt);
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    EXPECT_EQ(read_json(vault_file_path(folder))["kdf"], Json::parse(R"({"alg":"argon2id","m":65536,"p":1,"t":3})"));
}

TEST_F(SwitchOn, FolderWithoutDataSwitchesOnEmpty) {
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    auto loaded = load_data_protected(folder, *done->state);
    ASSERT_TRUE(loaded) << loaded.error().message;
    const Json data = Json::parse(*loaded);
    EXPECT_EQ(data["issuers"], Json::array());
    EXPECT_EQ(data["clients"], Json::array());
    EXPECT_EQ(data["invoices"], Json::array());
    EXPECT_EQ(read_json(vault_file_path(folder))["issuers"], Json::array());
    // Sealed data is split into one shared part and parts for the issuers; without issuers, the
    // shared part must be the sole file.
    for (const auto& entry : fs::directory_iterator(folder / "data"))
        EXPECT_EQ(entry.path().filename(), "shared.bin") << "an issuer part without issuers";
}

std::string repeat(std::string_view piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

TEST_F(SwitchOn, PasswordLengthCountsCodePoints) {
    struct Case {
        const char* name;
        std::string password;
        bool accepted;
    };
    // An emoji here is four bytes but one code point. The first case is 3 + 1 + 3 = 7 characters
    // in 10 bytes, so counting bytes would wrongly accept it.
    const Case cases[] = {
        {"seven with an emoji among them (10 bytes)", "abc\xF0\x9F\x98\x80xyz", false},
        {"eight emoji", repeat("\xF0\x9F\x98\x80", 8), true},
        {"eight blanks, not trimmed", "        ", true},
        {"seven letters", "abcdefg", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case needs its own folder, because an accepted one leaves a vault behind and the
        // next would be refused as already protected.
        TempFolder own;
        auto done = switch_on(own / "data", "Ann", c.password, fake_media());
        if (c.accepted) {
            ASSERT_TRUE(done) << done.error().message;
            EXPECT_TRUE(open_vault_keys(own / "data", done->state->id, c.password));
        } else {
            ASSERT_FALSE(done);
            EXPECT_EQ(done.error().message, "Use at least 8 characters for the password.");
            EXPECT_FALSE(present(own / "data" / "vault.json"));
        }
    }
}

TEST_F(SwitchOn, RefusalsLeaveTheFolderAsItWas) {
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> prepare;
        std::string person, password, want;
    };
    // Where two things are wrong, the expected text fixes which check comes first: a blank name
    // with a short password must report the name.
    const Case cases[] = {
        {"already protected", [](const fs::path& f) { write_text(f / "vault.json", "{}"); }, "Ann", "password1",
         "This data folder is already protected."},
        {"vault.json that is a folder counts as protected",
         [](const fs::path& f) { fs::create_directories(f / "vault.json"); }, "Ann", "password1",
         "This data folder is already protected."},
        {"name of only spaces is checked before a short password", [](const fs::path&) {}, "   ", "abc",
         "Enter your name."},
        {"invoices.json that is not JSON", [](const fs::path& f) { write_text(f / "invoices.json", "{\"issuers\": ["); },
         "Ann", "password1", "invoices.json is not valid, so it can't be protected."},
        {"two issuers with one id",
         [](const fs::path& f) { write_text(f / "invoices.json", R"({"issuers":[{"id":"a"},{"id":"a"}]})"); }, "Ann",
         "password1", "Two issuers have the same id."},
        {"an issuer without id",
         [](const fs::path& f) { write_text(f / "invoices.json", R"({"issuers":[{"name":"x"}]})"); }, "Ann",
         "password1", "An issuer has no id."},
        {"data that is no object", [](const fs::path& f) { write_text(f / "invoices.json", "[1, 2]"); }, "Ann",
         "password1", "The data to save is not valid."},
        // An unreadable workspace must not be taken for an empty one and then deleted.
        {"invoices.json that cannot be read",
         [](const fs::path& f) { fs::create_directories(f / "invoices.json"); }, "Ann", "password1",
         "Could not read {folder}/invoices.json: Is a directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder own;
        const fs::path f = own / "data";
        write_full_folder(f);
        // Clears the name invoices.json, because a case may put a broken file there or even a
        // folder; the other plain files stay, so the snapshot has something to protect.
        fs::remove(f / "invoices.json");
        c.prepare(f);
        const auto before = snapshot(f);
        const bool had_vault = present(f / "vault.json");
        auto done = switch_on(f, c.person, c.password, fake_media());
        ASSERT_FALSE(done);
        std::string want = c.want;
        // The temporary path is known only at run time, so the table holds the placeholder
        // {folder}, which is 8 characters long.
        if (auto at = want.find("{folder}"); at != std::string::npos) want.replace(at, 8, f.string());
        EXPECT_EQ(done.error().message, want);
        EXPECT_EQ(snapshot(f), before);
        // Asks for vault.json separately from the snapshot, so the case where it is a folder is
        // covered too.
        EXPECT_EQ(present(f / "vault.json"), had_vault);
    }
}

TEST_F(SwitchOn, CheckCatchesSealedCopiesThatDifferFromTheOriginals) {
    struct Case {
        const char* name;
        Meddle meddle;
        Misread misread;
        std::string cause;
    };
    // The first two cases leave the files sound and change what the reader answers; the others
    // change the files themselves. The cause is the text expected after the common opening of the
    // message.
    const Case cases[] = {
        {"an image reads back as other bytes", {}, [](Bytes b) -> Result<Bytes> { b.push_back('!'); return b; },
         "An encrypted image didn't match the original."},
        {"an image cannot be read back", {}, [](Bytes) -> Result<Bytes> { return fail("The image x is missing from the media folder."); },
         "The image x is missing from the media folder."},
        {"a template sealed with other content",
         [](const fs::path& f, const SecretBytes& shared, const SigningKey& signing) {
             // Sealed with the real keys under the right name, so it opens without complaint.
             // Nothing but comparing the content with the original can reveal it.
             write_text(f / "templates" / "classic.bin",
                        bytes_text(seal_file("template", "classic", "shared", shared, signing, as_view("PK other"))));
         },
         {}, "An encrypted template didn't match the original."},
        {"a workspace part sealed with other content",
         [](const fs::path& f, const SecretBytes& shared, const SigningKey& signing) {
             // Again a validly sealed part, but with empty lists, so the loss shows when the
             // workspace read back is compared with the plain data.
             write_text(f / "data" / "shared.bin",
                        bytes_text(seal_file("data", "shared", "shared", shared, signing,
                                             as_view(R"({"clients":[],"invoices":[]})"))));
         },
         {}, "The encrypted data didn't match the original."},
        {"a legacy backup replaced",
         [](const fs::path& f, const SecretBytes&, const SigningKey&) {
             write_text(f / "backups" / "legacy" / "deleted.PNG.sealed", "not a sealed box at all, long enough to try");
         },
         {}, "An encrypted backup didn't match the original."},
        {"a legacy backup missing",
         [](const fs::path& f, const SecretBytes&, const SigningKey&) {
             fs::remove(f / "backups" / "legacy" / "deleted.PNG.sealed");
         },
         {}, "No such file or directory."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder own;
        const fs::path f = own / "data";
        write_full_folder(f);
        const auto before = snapshot(f);
        auto done = switch_on(f, "Ann", password, fake_media(c.meddle, c.misread));
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, "Protection was not switched on, your data is unchanged: " + c.cause);
        // Meddling touched sealed copies alone, so the originals must all still be there and
        // vault.json must be absent.
        expect_plain_as_before(f, before);
        // The copies left by the failed attempt do not stand in the way of the next one.
        auto again = switch_on(f, "Ann", password, fake_media());
        ASSERT_TRUE(again) << again.error().message;
        expect_opens(f, before);
    }
}

TEST_F(SwitchOn, SecondZipOfOneTemplateIdIsLeftInsteadOfLost) {
    // The two names differ in the case of their ending and give the same id, so there is room for
    // one sealed copy. The file not chosen stays as it was, because deleting it would lose content
    // that was sealed nowhere.
    write_text(folder / "templates" / "dup.ZIP", "PK upper");
    write_text(folder / "templates" / "dup.zip", "PK lower");
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    auto read = read_sealed_template(folder, *done->state, "dup");
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(bytes_text(*read), "PK lower");   // the one the plain folder read
    EXPECT_EQ(read_text(folder / "templates" / "dup.ZIP"), "PK upper");
    EXPECT_FALSE(present(folder / "templates" / "dup.zip"));
}

TEST_F(SwitchOn, BackupsOfOneNameInTwoFoldersAreNotLost) {
    // Both files would become backups/legacy/library-1.json.sealed. The one directly in backups
    // gets the name, and the one in media stays where it is, readable but not lost.
    write_text(folder / "backups" / "library-1.json", "top");
    write_text(folder / "backups" / "media" / "library-1.json", "media");
    auto done = switch_on(folder, "Ann", password, fake_media());
    ASSERT_TRUE(done) << done.error().message;
    auto opened = box_open(*done->state->audit, as_view(read_text(folder / "backups/legacy/library-1.json.sealed")));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->text(), "top");
    EXPECT_FALSE(present(folder / "backups" / "library-1.json"));
    EXPECT_EQ(read_text(folder / "backups" / "media" / "library-1.json"), "media");
}

// The folder after a fault: plain and untouched, or protected and complete. `answered_ok` is what
// the switch answered; success must mean protected.
void expect_plain_or_protected(const fs::path& folder, const std::map<std::string, std::string>& before,
                               bool answered_ok, const std::string& message) {
    // The presence of vault.json decides which of the two outcomes is expected. No third one is
    // accepted, and an answer of success with no vault.json fails.
    if (!present(vault_file_path(folder))) {
        EXPECT_FALSE(answered_ok) << "success answered, but the folder is not protected";
        expect_plain_as_before(folder, before);
        return;
    }
    // Protected: it opens with everything in it, and a failure was answered only as the one
    // that says vault.json stayed.
    if (!answered_ok && !message.starts_with(msg::vault_left_behind) && !message.empty())
        ADD_FAILURE() << "protected folder, but the switch answered: " << message;
    expect_opens(folder, before);
    const auto now = snapshot(folder);
    for (const std::string& path : deleted_originals())
        if (now.contains(path)) {
            EXPECT_EQ(now.at(path), before.at(path)) << path << " changed";
        }
}

TEST_F(SwitchOn, DiskFaultAtEveryOperationLeavesPlainOrProtectedNeverAMix) {
    write_full_folder(tmp / "pristine");
    const auto before = snapshot(tmp / "pristine");
    seam::reset();
    fs::copy(tmp / "pristine", folder, fs::copy_options::recursive);
    seam::reset();
    ASSERT_TRUE(switch_on(folder, "Ann", password, fake_media()));
    // A run without faults counts the file operations, and the loops below go through that count.
    // This works as long as the same folder leads to the same number of operations on each run.
    const std::uint64_t steps = seam::count();
    // Guards against a seam that has stopped counting, which would leave the loops next to nothing
    // to test.
    ASSERT_GT(steps, 40u);

    std::size_t left_behind = 0;   // runs that could remove vault.json no more
    // The first kind fails operation number at and lets the later ones work, so clean-up can
    // succeed; the second fails everything from there on, clean-up included.
    for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        // The extra run at steps + 1 meets no fault and has to succeed, which proves that the
        // count covered the whole switch.
        for (std::uint64_t at = 1; at <= steps + 1; ++at) {
            SCOPED_TRACE("operation " + std::to_string(at) + (fault == seam::Fault::fail_once ? " once" : " onward"));
            fs::remove_all(folder);
            fs::copy(tmp / "pristine", folder, fs::copy_options::recursive);
            seam::reset({at, fault, EIO});
            auto done = switch_on(folder, "Ann", password, fake_media());
            // Disarmed before the folder is examined, because the checks below read through the
            // same file layer and would hit the fault themselves.
            seam::reset();
            const std::string message = done ? "" : done.error().message;
            if (at > steps) {
                ASSERT_TRUE(done) << "no fault was left to hit: " << message;
            }
            if (!done) {
                EXPECT_TRUE(message.ends_with(".")) << message;
            }
            if (message.starts_with(msg::vault_left_behind)) ++left_behind;
            expect_plain_or_protected(folder, before, done.ok(), message);
            if (fault == seam::Fault::fail_once && done) {
                // One failed deletion is tried again: nothing readable stays behind.
                const auto now = snapshot(folder);
                for (const std::string& path : deleted_originals()) EXPECT_FALSE(now.contains(path)) << path;
            }
            // Persistent faults end the same way as single ones; the retry is proved once.
            if (fault == seam::Fault::fail_once && !present(vault_file_path(folder))) {
                // Starts in the folder as the failed run left it, with its sealed copies still
                // there, and must reach a complete vault all the same.
                auto again = switch_on(folder, "Ann", password, fake_media());
                ASSERT_TRUE(again) << "the next attempt failed: " << again.error().message;
                expect_opens(folder, before);
            }
            // Stops at the first bad operation; the failure is already recorded, and the remaining
            // runs would mostly repeat it.
            if (::testing::Test::HasFailure()) return;
        }
    }
    // A persistent fault from the folder flush of vault.json on cannot remove it again; the
    // answer then says so instead of claiming a plain folder.
    EXPECT_GT(left_behind, 0u);
}

TEST_F(SwitchOn, KillAtEveryOperationLeavesPlainOrProtectedNeverAMix) {
    write_full_folder(tmp / "pristine");
    const auto before = snapshot(tmp / "pristine");
    fs::copy(tmp / "pristine", folder, fs::copy_options::recursive);
    seam::reset();
    ASSERT_TRUE(switch_on(folder, "Ann", password, fake_media()));
    const std::uint64_t steps = seam::count();

    for (std::uint64_t at = 1; at <= steps + 1; ++at) {
        SCOPED_TRACE("killed before operation " + std::to_string(at));
        fs::remove_all(folder);
        fs::copy(tmp / "pristine", folder, fs::copy_options::recursive);
        // The kill has to end a process other than the test itself, so the switch runs in a forked
        // child and the parent examines the folder afterwards.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            // The child reports through its exit code and leaves with _exit, which runs no
            // destructors; a normal return would let its copy of tmp delete the folder the parent
            // is about to check.
            const bool ok = switch_on(folder, "Ann", password, fake_media()).ok();
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool finished = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        // Short of the extra run, the child must have died from SIGKILL. A child that exits by
        // itself would mean the planned operation was not reached.
        if (at > steps) ASSERT_TRUE(finished);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        // The child's message is lost with it, so an empty one is passed; finished takes the place
        // of the answer, and success still demands a protected folder.
        expect_plain_or_protected(folder, before, finished, "");
        if (!present(vault_file_path(folder))) {
            // A switch killed halfway must not block the next attempt, whatever sealed copies or
            // temporary files it left.
            auto again = switch_on(folder, "Ann", password, fake_media());
            ASSERT_TRUE(again) << "the next attempt failed: " << again.error().message;
            expect_opens(folder, before);
        }
        if (::testing::Test::HasFailure()) return;
    }
}

}  // namespace
}  // namespace tarnwick::vault
