/*
 * Checks how the media library is kept on disk, using real files in temporary folders. The plain
 * tests use a context whose keys are null and find library.json and .png files; the protected
 * tests use a context per signed-in person and find sealed .bin files. A typical test adds images,
 * which writes an image file and its index record, then lists the library or reads an image by id
 * and also looks at the folder directly. Failures are compared as whole sentences, so rewording a
 * message breaks tests here. GoogleTest builds a fresh fixture for each test, so files from one
 * test do not reach the next.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "media/media_fixture.hpp"
#include "shared/files.hpp"

namespace tarnwick::media {
namespace {

using namespace tarnwick::testing;

// The tests make an index unreadable by putting a directory at its path. That fails for every
// user, while taking away read permission would not stop root. The text is the system's own
// wording for EISDIR.
constexpr std::string_view unreadable_suffix = ": Is a directory.";

// The null second member of the context stands for a folder without a vault. Members are
// initialised in the order they are declared, so tmp must stay above data and data above plain.
class PlainLibrary : public ::testing::Test {
protected:
    TempFolder tmp;
    fs::path data = tmp / "data";
    MediaContext plain{data, nullptr};
};

TEST_F(PlainLibrary, FolderWithoutIndexListsNothingAndNoPrivateImages) {
    auto answer = media_list_answer(plain);
    ASSERT_TRUE(answer) << answer.error().message;
    // Comparing the whole dump also catches a key that is added, renamed or lost. A missing index
    // is a success with no images, unlike an index that exists but cannot be read, which is an
    // error further down.
    EXPECT_EQ(json::dump_compact(*answer), R"({"canPrivate":false,"images":[],"max":10485760})");
}

TEST_F(PlainLibrary, RoundTripWriteSaveListRead) {
    const vault::Bytes logo = picture("logo"), stamp = picture("stamp");
    const Json first = add_image(plain, MediaScope::shared(), logo, "Logo");
    const Json second = add_image(plain, MediaScope::shared(), stamp, "Stamp");

    // In a plain folder the image file holds the picture's bytes unchanged, under its id.
    EXPECT_EQ(read_text(data / "media" / (first["id"].get<std::string>() + ".png")), bytes_text(logo));
    const Json index = read_json(data / "media" / "library.json");
    EXPECT_EQ(index["version"], 1);
    ASSERT_EQ(index["images"].size(), 2u);
    EXPECT_EQ(index["images"][1]["name"], "Stamp") << "records keep the order they were added in";
    EXPECT_FALSE(index["images"][0].contains("private")) << "\"private\" is never stored";

    auto answer = media_list_answer(plain);
    ASSERT_TRUE(answer);
    // The index has no "private" key, so the listing must add the flag itself when it builds the
    // answer.
    EXPECT_EQ((*answer)["images"][0]["private"], false);
    EXPECT_EQ((*answer)["images"][0]["name"], "Logo");

    // Reading the second image shows that the id picks the record; code that returned the first
    // record would fail here.
    auto read = media_read_by_id(plain, second["id"].get<std::string>());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, stamp);
}

TEST_F(PlainLibrary, ReadByIdRefusesWhatIsNotAVisibleImage) {
    // With one real image present, the refusals below come from the id that was asked for and not
    // from an empty library.
    const Json logo = add_image(plain, MediaScope::shared(), picture("logo"), "Logo");
    const std::string id = logo["id"];
    std::string upper = id;
    // The cast to unsigned char is needed because std::toupper is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Row {
        const char* name;
        std::string id;
    };
    // Joined to the media folder, "../vault.json" would point at the vault file one level up. It
    // gets the same answer as an id nobody has, so the reply does not tell the cases apart.
    const Row rows[] = {{"unknown id", std::string(32, 'a')}, {"id in capitals", upper}, {"a path", "../vault.json"}, {"empty", ""}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(error_of(media_read_by_id(plain, r.id)), "Unknown image.");
    }
    // Only the file goes; the record stays in the index. The read therefore gets past the id
    // lookup and can name the image in its error.
    fs::remove(data / "media" / (id + ".png"));
    EXPECT_EQ(error_of(media_read_by_id(plain, id)), "The image Logo is missing from the media folder.");
}

TEST_F(PlainLibrary, IndexThatCannotBeReadIsAnErrorNotAnEmptyLibrary) {
    const fs::path index = data / "media" / "library.json";
    // This creates the media folder and, inside it, a directory called library.json, which can be
    // found but not read as a file.
    fs::create_directories(index);
    EXPECT_EQ(error_of(media_list_answer(plain)), "Could not read " + index.string() + std::string(unreadable_suffix));
    // fs::remove also deletes an empty directory, which frees the path for the broken text file
    // written next.
    fs::remove(index);
    write_text(index, "{\"images\": [");
    EXPECT_EQ(error_of(media_list_answer(plain)), "The media library is damaged.");
    // Neither may let the next save replace what the index held.
    EXPECT_EQ(read_text(index), "{\"images\": [");
}

TEST_F(PlainLibrary, IndexOddShapesReadAsFewerRecords) {
    struct Row {
        const char* name;
        std::string content;
        std::size_t want;
    };
    // All of these are valid JSON, so loading succeeds and skips what does not fit; only text that
    // does not parse counts as damage. In the last row 1 and "x" are skipped and the object is
    // kept, giving 1. Its id "abc" is far too short for a media id, so loading does not check ids.
    const Row rows[] = {
        {"no images key", R"({"version":1})", 0},
        {"images not an array", R"({"images":{"a":1}})", 0},
        {"top level an array", R"([1,2])", 0},
        {"entries that are not records", R"({"images":[1,"x",{"id":"abc"}]})", 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write_text(data / "media" / "library.json", r.content);
        auto records = media_load_index(plain, MediaScope::shared());
        ASSERT_TRUE(records) << records.error().message;
        EXPECT_EQ(records->size(), r.want);
    }
}

TEST_F(PlainLibrary, FirstIndexReplacedOnADayIsKept) {
    add_image(plain, MediaScope::shared(), picture("one"), "One");
    const std::string before = read_text(data / "media" / "library.json");
    // Both stamps fall on 2026-12-17, one with an hour and one without, and both must lead to the
    // same backup name. This first save copies the index that holds "One" before replacing it with
    // an empty one.
    ASSERT_TRUE(media_save_index(plain, MediaScope::shared(), {}, "2026-12-17T09"));
    // The index being replaced here is the empty one. If this save made a copy again, it would
    // overwrite the backup that still holds "One".
    ASSERT_TRUE(media_save_index(plain, MediaScope::shared(), {Json{{"id", "x"}}}, "2026-12-17"));
    EXPECT_EQ(read_text(data / "backups" / "media" / "library-2026-12-17.json"), before);
    // Keeping the older backup must not block the save itself: the one new record is in the index.
    EXPECT_EQ(read_json(data / "media" / "library.json")["images"].size(), 1u);
}

TEST_F(PlainLibrary, DailyCopyThatCannotBeMadeDoesNotStopTheSave) {
    add_image(plain, MediaScope::shared(), picture("one"), "One");
    // A regular file at this path keeps the backup folder from being created. The daily copy is
    // best effort, so the save still goes through; deleting an image is stricter and keeps the
    // image when its backup fails.
    write_text(data / "backups" / "media", "a file where the folder should be");
    EXPECT_TRUE(media_save_index(plain, MediaScope::shared(), {}, "2026-12-17"));
    EXPECT_TRUE(read_json(data / "media" / "library.json")["images"].empty());
}

TEST_F(PlainLibrary, PrivateScopeDoesNotExist) {
    // Loading a private scope in a plain folder gives an empty list and no error, while both ways
    // of writing to it are refused. Without the refusal, an image meant to be private would be
    // stored readable.
    const MediaScope own = MediaScope::own("p-000000000001");
    auto records = media_load_index(plain, own);
    ASSERT_TRUE(records);
    EXPECT_TRUE(records->empty());
    EXPECT_EQ(error_of(media_save_index(plain, own, {}, "")), "Private images need a data folder protected with passwords.");
    EXPECT_EQ(error_of(media_write_image(plain, record_for(picture("x"), own, "X"), own, picture("x"))),
              "Private images need a data folder protected with passwords.");
}

TEST_F(PlainLibrary, FileFaultsAreReportedAndFailClosed) {
    struct Row {
        const char* name;
        std::uint64_t at;
        std::string want;
    };
    // The number is the position of the file operation that fails first. Operation 1 looks for
    // vault.json and operation 2 creates the media folder, so a new file operation ahead of these
    // shifts both rows. In the first row the answer is "locked" and not the disk error, because an
    // unknown state is treated as protected.
    const Row rows[] = {
        // Not knowing whether vault.json exists must never lead to writing readable files.
        {"looking for vault.json fails", 1, "locked: sign in first."},
        {"creating the media folder fails", 2, "Could not create " + (data / "media").string() + ": No space left on device."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // With fail_onward the chosen operation and those after it fail, so the save cannot
        // recover by trying again.
        files::seam::reset({r.at, files::seam::Fault::fail_onward, ENOSPC});
        const auto result = media_save_index(plain, MediaScope::shared(), {}, "");
        // The fault setting is shared by the process. It has to be cleared before the result is
        // checked, or later rows and tests would run with failing files.
        files::seam::reset();
        EXPECT_EQ(error_of(result), r.want);
    }
}

TEST_F(PlainLibrary, DeletedImageGoesToBackupsWithItsThumbnailsRemoved) {
    const vault::Bytes bytes = picture("logo");
    const Json logo = add_image(plain, MediaScope::shared(), bytes, "Logo");
    const std::string id = logo["id"];
    // A plain folder gets both kinds of thumbnail here, so the test shows that deleting clears
    // .thumb and .bin alike, whichever the folder would normally hold.
    write_text(data / "media" / "thumbs" / (id + ".thumb"), "thumb");
    write_text(data / "media" / "thumbs" / (id + ".bin"), "sealed thumb");
    media_delete_files(plain, logo);
    EXPECT_FALSE(fs::exists(data / "media" / (id + ".png")));
    EXPECT_FALSE(fs::exists(data / "media" / "thumbs" / (id + ".thumb")));
    EXPECT_FALSE(fs::exists(data / "media" / "thumbs" / (id + ".bin")));
    EXPECT_EQ(read_text(data / "backups" / "media" / (id + ".png")), bytes_text(bytes));

    // Added and deleted again: the copy kept first stays, the image file still goes.
    write_text(data / "media" / (id + ".png"), "again");
    // The file now holds "again" and not the picture, so the last check can tell which copy is in
    // the backups. An existing backup must not be overwritten, and must not stop the delete
    // either.
    media_delete_files(plain, logo);
    EXPECT_FALSE(fs::exists(data / "media" / (id + ".png")));
    EXPECT_EQ(read_text(data / "backups" / "media" / (id + ".png")), bytes_text(bytes));
}

TEST_F(PlainLibrary, ImageStaysWhenNoBackupCanBeMade) {
    const Json logo = add_image(plain, MediaScope::shared(), picture("logo"), "Logo");
    write_text(data / "backups" / "media", "a file where the folder should be");
    // The delete gives no result to check, so the test looks at the disk. Removing the image
    // without a backup would lose its last copy.
    media_delete_files(plain, logo);
    EXPECT_TRUE(fs::exists(data / "media" / (logo["id"].get<std::string>() + ".png")));
}

TEST(RemoveMediaRecords, DropsEveryRecordOfTheIdAndKeepsTheOrder) {
    // The id "a" stands first and third, so a removal that stopped at the first match would leave
    // three records.
    const std::vector<Json> records{{{"id", "a"}}, {{"id", "b"}}, {{"id", "a"}}, {{"id", "c"}}};
    const auto left = remove_media_records(records, "a");
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0]["id"], "b");
    EXPECT_EQ(left[1]["id"], "c");
}

// ---------------------------------------------------------------------------------------------

class ProtectedStore : public ::testing::Test {
protected:
    // The library is built from data, and data from tmp, so the order of these members matters.
    TempFolder tmp;
    fs::path data = tmp / "data";
    ProtectedLibrary lib{data};
    using P = ProtectedLibrary;
};

TEST_F(ProtectedStore, RoundTripSharedAndPrivate) {
    // The word "canary" in the picture bytes is what the search below looks for: finding it in a
    // file would mean the image was written unsealed.
    const vault::Bytes shared_bytes = picture("canary-shared"), own_bytes = picture("canary-private");
    const Json shared = add_image(lib.as(P::ann), MediaScope::shared(), shared_bytes, "Shared logo");
    const Json own = add_image(lib.as(P::ed), lib.own(P::ed), own_bytes, "Ed's stamp");

    // Everything on disk is sealed, shared images included.
    EXPECT_TRUE(fs::exists(data / "media" / (shared["id"].get<std::string>() + ".bin")));
    EXPECT_TRUE(fs::exists(data / "media" / "library.bin"));
    EXPECT_TRUE(fs::exists(media_sealed_index_path(data, lib.own(P::ed))));
    EXPECT_FALSE(fs::exists(data / "media" / "library.json"));
    for (const auto& [name, content] : snapshot(data)) {
        EXPECT_EQ(content.find("canary"), std::string::npos) << name;
        // "stamp" comes from the private image's name, so this checks that names in the index are
        // sealed too, not just pixels.
        EXPECT_EQ(content.find("stamp"), std::string::npos) << name;
    }

    auto ed = media_list_answer(lib.as(P::ed));
    ASSERT_TRUE(ed) << ed.error().message;
    EXPECT_EQ((*ed)["canPrivate"], true);
    // The answer joins two indexes: shared images come first, then the person's own.
    ASSERT_EQ((*ed)["images"].size(), 2u);
    EXPECT_EQ((*ed)["images"][0]["private"], false);
    EXPECT_EQ((*ed)["images"][1]["private"], true);
    EXPECT_EQ((*ed)["images"][1]["name"], "Ed's stamp");

    auto read = media_read_by_id(lib.as(P::ed), own["id"].get<std::string>());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, own_bytes);
    // The viewer may not change the library but can still open shared images, even one added by
    // somebody else.
    read = media_read_by_id(lib.as(P::vi), shared["id"].get<std::string>());
    ASSERT_TRUE(read) << read.error().message;
    EXPECT_EQ(*read, shared_bytes);
}

TEST_F(ProtectedStore, OwnScopeIsVisibleOnlyToItsPerson) {
    const Json own = add_image(lib.as(P::ed), lib.own(P::ed), picture("private"), "Mine");
    for (std::size_t other : {P::ann, P::ned, P::vi}) {
        SCOPED_TRACE(other);
        auto answer = media_list_answer(lib.as(other));
        ASSERT_TRUE(answer) << answer.error().message;
        // The private image is left out of the listing without an error, and reading it by id
        // gives the answer for an unknown id, so others do not learn that it exists.
        EXPECT_TRUE((*answer)["images"].empty());
        // True for the viewer as well: the flag tells that the person has a private scope, not
        // that they may add to it.
        EXPECT_EQ((*answer)["canPrivate"], true);
        EXPECT_EQ(error_of(media_read_by_id(lib.as(other), own["id"].get<std::string>())), "Unknown image.");
    }
    // Even asked for directly, another person's index does not open.
    EXPECT_EQ(error_of(media_load_index(lib.as(P::ann), lib.own(P::ed))), "You don't have access to the media library.");
}

TEST_F(ProtectedStore, RecoveryKeySignInHasNoPrivateScope) {
    auto recovery = vault::open_vault_keys(data, "recovery", lib.made.recovery_code);
    ASSERT_TRUE(recovery) << recovery.error().message;
    // The recovery code opens the shared library but belongs to no person, so there is no scope to
    // keep private images in. Code that uses own_media_scope must handle an empty result, which a
    // null key set gives too.
    EXPECT_FALSE(own_media_scope(recovery->get()).has_value());
    auto answer = media_list_answer({data, recovery->get()});
    ASSERT_TRUE(answer) << answer.error().message;
    EXPECT_EQ((*answer)["canPrivate"], false);
    EXPECT_FALSE(own_media_scope(nullptr).has_value());
}

TEST_F(ProtectedStore, WhoMayChangeWhichScope) {
    const std::string viewer = "You can view the media library, not change it.";
    const std::string no_right = "You don't have the right to add and change images in the media library.";
    struct Row {
        const char* name;
        std::size_t person;
        bool shared;
        std::string want;
    };
    // error_of gives "ok" for a success. The role is checked before the scope, so a viewer is
    // refused even for their own images. The manageMedia right counts for the shared scope only:
    // the editor without it may still change their own.
    const Row rows[] = {
        {"admin, shared", P::ann, true, "ok"},
        {"editor with the right, shared", P::ed, true, "ok"},
        {"editor without manageMedia, shared", P::ned, true, no_right},
        {"editor without manageMedia, own", P::ned, false, "ok"},
        {"viewer, shared", P::vi, true, viewer},
        {"viewer, own", P::vi, false, viewer},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const MediaScope scope = r.shared ? MediaScope::shared() : lib.own(r.person);
        EXPECT_EQ(error_of(check_media_change(lib.states[r.person].get(), scope)), r.want);
    }
    EXPECT_EQ(error_of(check_media_change(nullptr, MediaScope::shared())), "ok") << "a plain folder";
}

TEST_F(ProtectedStore, WritingNeedsTheScopesKeyAndASigningKey) {
    const vault::Bytes bytes = picture("x");
    // Taken after the vault is made, so any difference at the end comes from the refused writes.
    const auto before = snapshot(data);
    struct Row {
        const char* name;
        std::size_t person;
        MediaScope scope;
        std::string want;
    };
    // Two separate keys are needed. The viewer can open the shared scope but cannot sign; the
    // admin can sign but lacks the key of another person's scope.
    const Row rows[] = {
        {"viewer holds no signing key", P::vi, MediaScope::shared(), "You can only view this data."},
        {"another person's own scope", P::ann, lib.own(P::ed), "You don't have access to that part of the library."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(error_of(media_save_index(lib.as(r.person), r.scope, {}, "")), r.want);
        EXPECT_EQ(error_of(media_write_image(lib.as(r.person), record_for(bytes, r.scope, "X"), r.scope, bytes)), r.want);
    }
    // Null keys mean a plain folder only where there is no vault.json. Here one exists, so the
    // same context is answered as locked.
    EXPECT_EQ(error_of(media_load_index({data, nullptr}, MediaScope::shared())), "locked: sign in first.");
    // The refusals must come before anything is written, since a half-done save could leave a
    // changed or stray file.
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(ProtectedStore, SealedIndexThatCannotBeReadIsAnError) {
    const fs::path index = data / "media" / "library.bin";
    fs::create_directories(index);
    // The message is about reading, not about damage or distrust, because no content was ever
    // obtained to judge.
    EXPECT_EQ(error_of(media_list_answer(lib.as(P::ann))), "Could not read " + index.string() + std::string(unreadable_suffix));
}

TEST_F(ProtectedStore, DailyCopyOfTheSealedIndex) {
    add_image(lib.as(P::ann), MediaScope::shared(), picture("one"), "One");
    const std::string before = read_text(data / "media" / "library.bin");
    ASSERT_TRUE(media_save_index(lib.as(P::ann), MediaScope::shared(), {}, "2026-12-17"));
    // The copy is byte for byte, so it stays sealed in the backups. Its place differs from a plain
    // folder's: a folder named by day, not a dated file under backups/media.
    EXPECT_EQ(read_text(data / "backups" / "2026-12-17" / "library.bin"), before);
}

// Tampering with sealed files: each one refused with its sentence, nothing released.
class SealedTampering : public ProtectedStore {
protected:
    // Two images are added to the same scope so that one can later be put in the other's place,
    // with nothing but the id being wrong.
    SealedTampering() {
        shared = add_image(lib.as(P::ann), MediaScope::shared(), picture("one"), "One");
        other = add_image(lib.as(P::ann), MediaScope::shared(), picture("two"), "Two");
        index = data / "media" / "library.bin";
        image = data / "media" / (shared["id"].get<std::string>() + ".bin");
    }
    // The envelope with its "data" re-sealed by `seal` (a forger's key or signer).
    static std::string resealed(const std::string& envelope_text, const vault::SecretBytes& key,
                                const vault::SigningKey& signer, std::string_view plain) {
        // Kind, id and key name are taken from the real envelope, so the forgery differs only in
        // the key, the signer or the content passed in.
        const Json envelope = Json::parse(envelope_text);
        const vault::Bytes out = vault::seal_file(envelope["kind"].get<std::string>(), envelope["id"].get<std::string>(),
                                                  envelope["key"].get<std::string>(), key, signer, vault::as_view(plain));
        return bytes_text(out);
    }
    static std::string flipped(std::string text) {
        const Json envelope = Json::parse(text);
        std::string data = envelope["data"];
        // Choosing between 'A' and 'B' makes sure the character really changes. The envelope
        // remains valid JSON, so the file is refused for its content and not as unparsable.
        data[10] = data[10] == 'A' ? 'B' : 'A';
        Json changed = envelope;
        changed["data"] = data;
        return json::dump_compact(changed);
    }

    Json shared, other;
    fs::path index, image;
};

TEST_F(SealedTampering, IndexAndImageRefusedWithTheirSentences) {
    const std::string index_text = read_text(index), image_text = read_text(image);
    const std::string other_image = read_text(data / "media" / (other["id"].get<std::string>() + ".bin"));
    const vault::SecretBytes forged_key = vault::SecretBytes::random(32);
    const vault::SigningKey forger = vault::new_signing_key();
    const auto& keys = *lib.made.keys;
    struct Row {
        const char* name;
        bool on_index;
        std::string content;
        std::string want;
    };
    const std::string index_untrusted = "The media library was changed outside the app, so it is not trusted.";
    const std::string image_untrusted = "An image was changed outside the app, so it is not trusted.";
    // Text that does not parse is "damaged", before or after opening; an envelope that parses but
    // fails its checks is "not trusted". The two forged rows of each kind get one thing right: the
    // wrong-key row has the real signer, the stranger's row the real key. The swapped image is
    // properly sealed and signed, and is refused because it belongs to another id.
    const Row rows[] = {
        {"index truncated", true, index_text.substr(0, index_text.size() / 2), "The media library is damaged."},
        {"index not JSON", true, "garbage", "The media library is damaged."},
        {"index bit flipped", true, flipped(index_text), index_untrusted},
        {"index under a wrong key", true, resealed(index_text, forged_key, *keys.signing, R"({"images":[]})"), index_untrusted},
        {"index signed by a stranger", true, resealed(index_text, keys.shared, forger, R"({"images":[]})"), index_untrusted},
        {"index that opens but is not JSON", true, resealed(index_text, keys.shared, *keys.signing, "{"),
         "The media library is damaged."},
        {"image truncated", false, image_text.substr(0, 40), "An image is damaged."},
        {"image bit flipped", false, flipped(image_text), image_untrusted},
        {"image swapped for another", false, other_image, image_untrusted},
        {"image under a wrong key", false, resealed(image_text, forged_key, *keys.signing, "pixels"), image_untrusted},
        {"image signed by a stranger", false, resealed(image_text, keys.shared, forger, "pixels"), image_untrusted},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        write_text(r.on_index ? index : image, r.content);
        // Reading an image goes through the index first, so this one call meets faults in either
        // file.
        EXPECT_EQ(error_of(media_read_by_id(lib.as(P::ed), shared["id"].get<std::string>())), r.want);
        // Both files are put back after each row, so a row meets just its own fault.
        write_text(index, index_text);
        write_text(image, image_text);
    }
    // Reading the image once more shows that the refusals came from the changed content and left
    // nothing behind.
    auto intact = media_read_by_id(lib.as(P::ed), shared["id"].get<std::string>());
    ASSERT_TRUE(intact) << intact.error().message;
    EXPECT_EQ(*intact, picture("one"));
}

TEST_F(SealedTampering, VaultThatIsNotTrustedStopsEveryRead) {
    Json vault_json = read_json(data / "vault.json");
    // Nothing in the media folder is touched. Changing one setting in vault.json is enough to stop
    // the listing, since the keys that vouch for the library come from that file.
    vault_json["lockMinutes"] = 1;
    write_json(data / "vault.json", vault_json);
    EXPECT_EQ(error_of(media_list_answer(lib.as(P::ed))), "vault.json was changed outside the app, so it is not trusted.");
}

}  // namespace
}  // namespace tarnwick::media
