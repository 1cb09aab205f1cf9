/*
 * Checks what becomes of a person's private images when that person is removed: they are sealed
 * again for the shared library, their private files go, and a failure on the way stops the
 * removal. The fixture fills a protected folder with images of Ann and Ed, and most tests then
 * sign Ann in and run the real removal command. The case of a pending key calls the handover
 * directly with prepared sign-in states, and the last test feeds single envelopes to the function
 * that opens a private image. The signed-in state outlives a fixture, so it is cleared on both
 * sides.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_fixture.hpp"
#include "media/media_handover.hpp"
#include "vault/keys.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::media {
namespace {

using namespace tarnwick::testing;

// Removing Ed, who kept private images: one only he had, one he also shared, and one whose
// file no longer opens.
class HandOver : public CommandHarness {
protected:
    // The order decides what the tests find: the shared copy is added first and so stays first in
    // the shared list. The same picture gets different ids in the shared and the private scope, so
    // Ed's copy is a file of its own.
    HandOver() {
        forget_everything();
        using P = ProtectedLibrary;
        ann = lib.made.id_of(P::ann);
        ed = lib.made.id_of(P::ed);
        already_shared = add_image(lib.as(P::ann), MediaScope::shared(), picture("both"), "Shared copy");
        only_private = add_image(lib.as(P::ed), lib.own(P::ed), picture("only"), "Ed's own");
        duplicate = add_image(lib.as(P::ed), lib.own(P::ed), picture("both"), "Ed's copy");
        broken = add_image(lib.as(P::ed), lib.own(P::ed), picture("broken"), "Broken");
        // Overwritten after it was added, so Ed's index still lists an image whose file can no
        // longer be opened.
        write_text(private_file(broken), "not an envelope");
        // Any content will do, since the tests look only at whether the thumbnail's file is still
        // there.
        write_text(data / "media" / "thumbs" / (id_of(only_private) + ".bin"), "thumb");
        own_index = media_sealed_index_path(data, lib.own(P::ed));
    }
    ~HandOver() override { forget_everything(); }

    static void forget_everything() { auto gone = main::lock_sign_in().take(); }
    static std::string id_of(const Json& record) { return record["id"]; }
    fs::path private_file(const Json& record) const { return data / "media" / (id_of(record) + ".bin"); }

    std::string call(const std::string& name, const Json& arguments) { return run(name, Payload::of_json(arguments)); }
    // Returns void because the ASSERT macros require it. A failure leaves this helper, not the
    // calling test.
    void sign_in_ann() {
        ASSERT_EQ(call("vault_unlock", {{"person", ann}, {"password", "ann-password"}}).substr(0, 5), "json:");
    }
    // Keeps the lock for as long as the state behind person_in is in use. On an error it gives a
    // null value, whose size is 0, so the size checks of the callers fail too.
    Json shared_images() {
        auto access = main::lock_sign_in();
        auto answer = media_list_answer({data, access.person_in(data)});
        EXPECT_TRUE(answer) << answer.error().message;
        return answer ? (*answer)["images"] : Json();
    }

    // Built from the harness's folder before the constructor's body runs, which needs its people
    // and keys to add the images.
    ProtectedLibrary lib{data};
    std::string ann, ed;
    Json already_shared, only_private, duplicate, broken;
    fs::path own_index;
};

TEST_F(HandOver, PrivateImagesBecomeSharedAndTheirFilesGo) {
    sign_in_ann();
    ASSERT_EQ(call("vault_remove_person", {{"id", ed}}), "json: null");

    const Json images = shared_images();
    // Four images were added but two are left: Ed's copy of the shared picture is not listed
    // again, and the broken one cannot be carried over.
    ASSERT_EQ(images.size(), 2u) << json::dump_compact(images);
    EXPECT_EQ(images[0]["name"], "Shared copy") << "the picture already shared is not added twice";
    EXPECT_EQ(images[1]["name"], "Ed's own");
    EXPECT_EQ(images[1]["private"], false);
    // The id depends on the scope as well as on the bytes, so the image moves to a new id and a
    // new file instead of keeping the private one.
    EXPECT_EQ(images[1]["id"], media_content_id(picture("only"), MediaScope::shared()));
    EXPECT_EQ(images[1]["by"]["id"], ed) << "the record keeps who added it";
    {
        // Reading the picture back shows that it was really sealed for the shared library and not
        // just listed there. The block lets the lock go before the checks that follow.
        auto access = main::lock_sign_in();
        auto read = media_read_by_id({data, access.person_in(data)}, images[1]["id"].get<std::string>());
        ASSERT_TRUE(read) << read.error().message;
        EXPECT_EQ(*read, picture("only"));
    }
    EXPECT_FALSE(fs::exists(own_index));
    EXPECT_FALSE(fs::exists(private_file(only_private)));
    EXPECT_FALSE(fs::exists(private_file(duplicate)));
    EXPECT_FALSE(fs::exists(data / "media" / "thumbs" / (id_of(only_private) + ".bin")));
    EXPECT_TRUE(fs::exists(private_file(broken))) << "a file that does not open is skipped, not deleted";
    EXPECT_EQ(vault::find_person_entry(read_json(data / "vault.json"), ed), nullptr);
}

TEST_F(HandOver, PersonWithoutPrivateImagesIsRemovedWithoutTouchingTheLibrary) {
    // The image files stay on disk, but without the index nothing says whose they are.
    fs::remove(own_index);
    sign_in_ann();
    const Json before = shared_images();
    ASSERT_EQ(call("vault_remove_person", {{"id", ed}}), "json: null");
    // The removal seals everything again under new keys; what the library holds stays.
    EXPECT_EQ(shared_images(), before);
    EXPECT_TRUE(fs::exists(private_file(only_private))) << "no index: nothing is known to hand over";
}

TEST_F(HandOver, FailureStopsTheRemovalAndKeepsThePrivateFiles) {
    const std::string untrusted = "The media library was changed outside the app, so it is not trusted.";
    // How the temporary files of the shared image and of the shared index begin (each write
    // names its own: the process id and a count follow).
    const std::string pid = "." + std::to_string(::getpid()) + "-";
    // The prefix ends before the count, which cannot be foreseen: with process id 4242 the index's
    // temporary would begin with "library.4242-".
    const std::string shared_tmp = (data / "media" / (media_content_id(picture("only"), MediaScope::shared()) + pid)).string();
    const std::string index_tmp = (data / "media" / ("library" + pid)).string();
    struct Row {
        const char* name;
        std::function<void()> spoil;
        std::string want;                  // the whole answer, or how it begins
        std::string write_fails_on = {};   // the temporary whose writing fails
    };
    // Read once before anything is spoiled, because each row puts it back for the next one.
    const std::string own_index_text = read_text(own_index);
    // How the answer ends when a write fails: the rest of the temporary's name, then the system's
    // text for the EISDIR that the fault below raises.
    const std::string no_room = ".tmp: Is a directory.";
    // The first three rows spoil the private index before the handover can read it; the last two
    // let it get as far as the shared image or the shared index. The swapped index is a proper
    // envelope made for another place, so it is called untrusted and not damaged.
    const Row rows[] = {
        {"private index not an envelope", [&] { write_text(own_index, "{}"); }, "The media library is damaged."},
        {"private index swapped for the shared one",
         [&] { write_text(own_index, read_text(data / "media" / "library.bin")); }, untrusted},
        {"private index unreadable", [&] { fs::remove(own_index); fs::create_directories(own_index); },
         "Could not read " + own_index.string() + ": Is a directory."},
        {"writing the shared image fails", [] {}, "Could not write " + shared_tmp, shared_tmp},
        {"saving the shared index fails", [] {}, "Could not write " + index_tmp, index_tmp},
    };
    sign_in_ann();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        r.spoil();
        // Taken after the spoiling, so the comparison is with what the command found and not with
        // the intact folder.
        const auto spoiled = snapshot(data);
        if (!r.write_fails_on.empty()) {
            // Fails the first write of a temporary whose name begins so.
            files::seam::reset({1, files::seam::Fault::fail_once, EISDIR, r.write_fails_on});
        }
        const std::string answer = call("vault_remove_person", {{"id", ed}});
        // Disarmed at once, so that a fault that did not fire cannot hit the writes that restore
        // the folder.
        files::seam::reset();
        if (r.write_fails_on.empty()) {
            EXPECT_EQ(answer, "error: " + r.want);
        } else {
            // The count in the temporary's name lies between these two parts, so the answer is
            // compared by its beginning and its end.
            EXPECT_TRUE(answer.starts_with("error: " + r.want) && answer.ends_with(no_room)) << answer;
        }
        // Nothing that was there is deleted or changed (a shared image written before a failed
        // index save stays, unreferenced).
        const auto after = snapshot(data);
        // Walks over the old files only, so new ones are allowed while a missing or altered one
        // fails. Names beginning with "log" are left out because they may change during the
        // command.
        for (const auto& [name, content] : spoiled) {
            if (name.starts_with("log")) continue;
            const auto kept = after.find(name);
            EXPECT_TRUE(kept != after.end() && kept->second == content) << name;
        }
        // One row leaves a directory at this path, and writing the text back needs it gone.
        fs::remove_all(own_index);
        // Left over when the index could not be saved. Removing a file that is not there is no
        // error, so this suits the other rows too.
        fs::remove(data / "media" / (media_content_id(picture("only"), MediaScope::shared()) + ".bin"));
        write_text(own_index, own_index_text);
    }
    // Uses the sign-in made before the loop: five failed attempts neither signed Ann out nor left
    // anything that blocks the removal.
    ASSERT_EQ(call("vault_remove_person", {{"id", ed}}), "json: null");
    EXPECT_EQ(shared_images().size(), 2u);
}

// While a change of Ed's own key is pending, what he saved since is sealed with the new key.
TEST(HandOverPending, ImagesSealedWithThePendingOwnKeyAreHandedOverToo) {
    TempFolder tmp;
    ProtectedLibrary lib(tmp / "data");
    using P = ProtectedLibrary;
    const std::string ed = lib.made.id_of(P::ed);
    // An own copy of the current key, passed to the handover separately from the pending one.
    const vault::SecretBytes own_key = vault::SecretBytes::copy_of(lib.states[P::ed]->own.view());
    add_image(lib.as(P::ed), lib.own(P::ed), picture("before"), "Before");
    const vault::SecretBytes pending = vault::SecretBytes::random(32);
    // Ed's state needs the pending key to seal his next save with it, and Ann's needs it so that
    // the handover, which runs with her state, can open that save.
    lib.states[P::ed]->next_keys.emplace("own:" + ed, vault::SecretBytes::copy_of(pending.view()));
    lib.states[P::ann]->next_keys.emplace("own:" + ed, vault::SecretBytes::copy_of(pending.view()));
    add_image(lib.as(P::ed), lib.own(P::ed), picture("after"), "After");

    // One call has to cope with both keys: "Before" was sealed with the current key and "After"
    // with the pending one.
    ASSERT_EQ(error_of(hand_over_private_images(lib.made.folder, *lib.states[P::ann], ed, own_key)), "ok");
    auto shared = media_load_index(lib.as(P::ann), MediaScope::shared());
    ASSERT_TRUE(shared) << shared.error().message;
    ASSERT_EQ(shared->size(), 2u);
    EXPECT_EQ((*shared)[0]["name"], "Before");
    EXPECT_EQ((*shared)[1]["name"], "After");
}

TEST(OpenPrivateImage, ChecksTheEnvelopeBeforeTheKey) {
    const auto keys = make_vault_keys({});
    const vault::SecretBytes own = vault::SecretBytes::random(32);
    const std::vector<vault::Bytes> verifying{keys->signing->public_key};
    const std::string id = media_content_id(picture("x"), MediaScope::own("p-1"));
    // Bound to its kind, its id and its key name, and signed. The rows below change one of these
    // expectations at a time.
    const vault::Bytes envelope = vault::seal_file("media", id, "own:p-1", own, *keys->signing, picture("x"));
    const vault::SecretBytes other = vault::SecretBytes::random(32);
    const std::string changed = "A private image was changed outside the app.";
    struct Row {
        const char* name;
        std::string key_name, kind, id;
        // A pointer, so the keys it refers to have to outlive the rows.
        const vault::SecretBytes* key;
        vault::Bytes bytes;
        std::string want;
    };
    // Three different answers: "changed" when the envelope is sound but names another owner, kind
    // or id, even with the right key; "could not be opened" when all of these match and the key is
    // wrong; "damaged" when the bytes are no envelope at all.
    const Row rows[] = {
        {"opens", "own:p-1", "media", id, &own, envelope, "ok"},
        {"another person's key name", "own:p-2", "media", id, &own, envelope, changed},
        {"another kind", "own:p-1", "media-thumb", id, &own, envelope, changed},
        {"another id", "own:p-1", "media", std::string(32, '0'), &own, envelope, changed},
        {"wrong key", "own:p-1", "media", id, &other, envelope, "A private image could not be opened."},
        {"not an envelope", "own:p-1", "media", id, &own, vault::Bytes{'{', '}'}, "An image is damaged."},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        auto opened = open_private_image(r.key_name, verifying, *r.key, r.bytes, r.kind, r.id);
        EXPECT_EQ(error_of(opened), r.want);
        if (opened) {
            EXPECT_EQ(*opened, picture("x"));
        }
    }
    // The right key does not help if the signer is not among the keys accepted for verifying: the
    // image then counts as changed.
    const std::vector<vault::Bytes> stranger{vault::new_signing_key().public_key};
    EXPECT_EQ(error_of(open_private_image("own:p-1", stranger, own, envelope, "media", id)), changed);
}

}  // namespace
}  // namespace tarnwick::media
