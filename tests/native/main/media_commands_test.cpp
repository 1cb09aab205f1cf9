/*
 * Sends the media commands by name, with a JSON or raw payload and headers, and checks both the
 * answer and the files left under data. MediaCommands works on a plain folder; ProtectedMedia
 * builds a vault there, so its commands need a stored sign-in. That sign-in lives outside the
 * fixtures, so it is dropped before and after each test. An image's id comes from its bytes and
 * its scope, so adding a picture twice finds the first record and moving it between shared and
 * private gives it a new id.
 */
#include <gtest/gtest.h>

#include <thread>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_fixture.hpp"
#include "vault/activity_log.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;

// Header values travel percent-encoded: everything but unreserved ASCII is escaped.
std::string percent_encode(std::string_view text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // The loop variable is unsigned because std::isalnum is undefined for negative values other
    // than EOF, and because the shift below would otherwise give a negative index for bytes over
    // 127.
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            // An escaped byte becomes a percent sign and two hex digits, high half first: a blank
            // (0x20) gives %20. UTF-8 text is escaped byte by byte, not character by character.
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string text_of(const vault::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A PNG-looking picture of exactly `bytes` bytes.
vault::Bytes picture_of_size(std::size_t bytes) {
    // Padding behind a picture's start keeps its type recognisable, so only the size decides the
    // outcome. A size below that of the unpadded picture would cut it off instead.
    vault::Bytes out = picture("");
    out.resize(bytes, 'x');
    return out;
}

class MediaCommands : public CommandHarness {
protected:
    MediaCommands() {
        clock.now = 1790000000;
        forget_sign_in();
    }
    ~MediaCommands() override { forget_sign_in(); }
    // The lock is a temporary that ends with this statement, while the taken state lives until the
    // function returns, so the old keys are destroyed after the lock has been let go.
    static void forget_sign_in() { auto gone = lock_sign_in().take(); }

    Answer call(std::string name, Payload payload, Headers headers = {}) {
        auto d = dispatch(std::move(name), std::move(payload), std::move(headers));
        return d ? d->answer : Answer::of_error("no answer");
    }
    Answer add(const vault::Bytes& bytes, const Json& info = Json::object(), const std::string& day = "2026-10-05") {
        Headers headers;
        // The info is JSON that may hold non-ASCII text, so it is percent-encoded to fit a header.
        // The body stays free for the picture's bytes.
        headers.add("x-info", percent_encode(json::dump_compact(info)));
        headers.add("x-day", day);
        return call("media_add", Payload::of_raw(bytes), std::move(headers));
    }
    // The id of an image added with `info`; fails the test when the add does.
    std::string add_id(const vault::Bytes& bytes, const Json& info = Json::object()) {
        const Answer a = add(bytes, info);
        // EXPECT lets the helper go on and return what it finds; ASSERT cannot be used in a
        // function that returns a value.
        EXPECT_EQ(a.kind, Answer::Kind::json) << a.error;
        return json::json_get_str(a.value, "id");
    }
    std::string update(const std::string& id, const Json& patch) {
        return run("media_update", Payload::of_json(Json{{"id", id}, {"patch", patch}, {"day", "2026-10-05"}}));
    }
    std::string id_call(const char* name, const std::string& id) { return run(name, Payload::of_json(Json{{"id", id}})); }
    std::string del(const std::string& id) {
        return run("media_delete", Payload::of_json(Json{{"id", id}, {"day", "2026-10-05"}}));
    }
    std::string thumb_put(const std::string& id, const vault::Bytes& bytes) {
        Headers headers;
        headers.add("x-id", id);
        return run("media_thumb_put", Payload::of_raw(bytes), std::move(headers));
    }
    Answer read(const char* name, const std::string& id) { return call(name, Payload::of_json(Json{{"id", id}})); }
    Json list() { return call("media_list", Payload::of_json(Json::object())).value; }
    std::vector<std::string> ids_listed() {
        std::vector<std::string> ids;
        // The list is kept in a named value because the loop refers into it; looping over a part
        // of a temporary could read it after its destruction.
        const Json listed = list();
        for (const Json& image : listed["images"]) ids.push_back(image["id"]);
        return ids;
    }
};

// ---------------------------------------------------------------------------------------------
// A plain folder

TEST_F(MediaCommands, AddMakesTheRecordFromThePicturesBytesAndThePagesInfo) {
    const vault::Bytes logo = picture("logo");
    // The odd values show the clean-up: the control character and outer blanks leave the name, a
    // height of 250000 is cut to 100000, and the tags "Brand", " brand" and 7 shrink to one
    // "brand", trimmed, in lower case, without the repeat or the number.
    const Answer a = add(logo, Json{{"name", "  Logo\x01 of Ann  "}, {"w", 640}, {"h", 250000}, {"tags", {"Brand", " brand", 7}},
                                    {"from", std::string(32, 'a')}, {"private", false}});
    ASSERT_EQ(a.kind, Answer::Kind::json) << a.error;
    // The expected id is worked out from the bytes and the scope alone, so the name and tags sent
    // must have no part in it.
    const std::string id = media::media_content_id(logo, media::MediaScope::shared());
    EXPECT_EQ(json::dump_compact(a.value),
              json::dump_compact(Json{{"added", 1790000000}, {"by", {{"id", ""}, {"name", ""}}}, {"ext", "png"},
                                      {"from", std::string(32, 'a')}, {"h", 100000}, {"id", id}, {"name", "Logo of Ann"},
                                      {"private", false}, {"size", logo.size()}, {"tags", {"brand"}},
                                      {"type", "image/png"}, {"w", 640}}));
    EXPECT_EQ(read_text(data / "media" / (id + ".png")), text_of(logo));
    EXPECT_EQ(ids_listed(), std::vector<std::string>{id});
    const Answer bytes = read("media_read", id);
    EXPECT_EQ(bytes.kind, Answer::Kind::raw);
    EXPECT_EQ(bytes.bytes, logo);

    // The same picture again: the first record, whatever was sent this time, and nothing written.
    const auto before = snapshot(data);
    const Answer again = add(logo, Json{{"name", "Another name"}});
    EXPECT_EQ(again.value["existed"], true);
    EXPECT_EQ(again.value["name"], "Logo of Ann");
    EXPECT_EQ(snapshot(data), before);
}

TEST_F(MediaCommands, AddInfoThatIsMissingOrOddCountsAsNothing) {
    const vault::Bytes stamp = picture("stamp");
    const std::string id = media::media_content_id(stamp, media::MediaScope::shared());
    const Answer a = call("media_add", Payload::of_raw(stamp));
    ASSERT_EQ(a.kind, Answer::Kind::json) << a.error;
    EXPECT_EQ(a.value["name"], "Image " + id.substr(0, 6));
    EXPECT_EQ(a.value["w"], 0);
    EXPECT_FALSE(a.value.contains("from"));

    Headers odd;
    odd.add("x-info", "%5B1%2C2%5D");   // [1,2]
    const Answer b = call("media_add", Payload::of_raw(picture("odd")), std::move(odd));
    ASSERT_EQ(b.kind, Answer::Kind::json) << b.error;
    EXPECT_TRUE(json::json_get_str(b.value, "name").starts_with("Image "));
    // Each field is judged by itself: a negative or fractional size becomes 0, a name that is a
    // number gives way to the fallback name, and a from that does not look like an id is left out
    // of the record.
    const Answer c = add(picture("sizes"), Json{{"w", -3}, {"h", 12.5}, {"name", 5}, {"from", "not-an-id"}});
    EXPECT_EQ(c.value["w"], 0);
    EXPECT_EQ(c.value["h"], 0);
    EXPECT_TRUE(json::json_get_str(c.value, "name").starts_with("Image "));
    EXPECT_FALSE(c.value.contains("from"));
}

TEST_F(MediaCommands, AddRefusesWhatIsNoUsablePicture) {
    // 10485760 is 10 * 1024 * 1024, the last size allowed, so one byte more is refused.
    const vault::Bytes largest = picture_of_size(10485760), too_large = picture_of_size(10485761);
    struct Row {
        const char* name;
        vault::Bytes bytes;
        Json info;
        std::string want;
    };
    const Row rows[] = {
        {"one byte over 10 MB", too_large, Json::object(), "error: The image is larger than 10 MB."},
        {"empty", {}, Json::object(), "error: The file is empty."},
        {"not a picture", vault::Bytes{'%', 'P', 'D', 'F'}, Json::object(),
         "error: That file is not an image the app can use. Use PNG, JPG, SVG, WebP or GIF."},
        {"private in a plain folder", picture("mine"), Json{{"private", true}},
         "error: Private images need a data folder protected with passwords."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(show(add(r.bytes, r.info)), r.want);
    }
    // After nothing but refusals not even the media folder exists, so the checks come before the
    // first write. This has to stand ahead of the next add, which succeeds and creates the folder.
    EXPECT_FALSE(fs::exists(data / "media"));
    EXPECT_EQ(show(add(largest)).substr(0, 6), "json: ") << "exactly 10 MB is allowed";
    EXPECT_EQ(run("media_add", "{}"), "error: Expected file contents.");
    EXPECT_EQ(run("media_thumb_put", "{}"), "error: Expected file contents.");
}

TEST_F(MediaCommands, IdsThatAreNoVisibleImage) {
    const std::string id = add_id(picture("logo"));
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The list holds an empty id, a well-formed id that was not added, the real id in capitals,
    // one a character short, and a path leading out of the media folder. They share one sentence,
    // so the answer does not tell a malformed id from an unknown one.
    for (const std::string& bad : {std::string(), std::string(32, 'f'), upper, id.substr(1), std::string("../vault.json")}) {
        SCOPED_TRACE("id " + bad);
        EXPECT_EQ(id_call("media_read", bad), "error: Unknown image.");
        EXPECT_EQ(id_call("media_thumb", bad), "error: Unknown image.");
        EXPECT_EQ(thumb_put(bad, picture("thumb")), "error: Unknown image.");
        EXPECT_EQ(update(bad, Json{{"name", "x"}}), "error: Unknown image.");
        EXPECT_EQ(del(bad), "error: Unknown image.");
    }
    // A missing or wrongly typed argument is another matter: the answer names the key at fault,
    // even though the id in this call exists.
    EXPECT_EQ(run("media_update", Payload::of_json(Json{{"id", id}, {"day", "2026-10-05"}})),
              "error: invalid args `patch` for command `media_update`: command media_update missing required key patch");
    EXPECT_EQ(run("media_read", Payload::of_json(Json{{"id", 5}})).substr(0, 41),
              "error: invalid args `id` for command `med");
}

TEST_F(MediaCommands, UpdateRenamesAndTagsAndKeepsTheDaysFirstIndex) {
    const std::string id = add_id(picture("logo"), Json{{"name", "Logo"}, {"tags", {"old"}}});
    const std::string first_index = read_text(data / "media" / "library.json");
    // Blanks and a control character clean up to an empty name, which an update refuses; an add
    // without a name gets the fallback name instead.
    EXPECT_EQ(update(id, Json{{"name", " \x02 "}}), "error: Give the image a name.");
    EXPECT_EQ(read_text(data / "media" / "library.json"), first_index) << "nothing changes";

    const std::string answer = update(id, Json{{"name", "New logo"}, {"tags", {"Blue", "blue", ""}}, {"private", "yes"}});
    const Json changed = Json::parse(answer.substr(6));
    EXPECT_EQ(changed["name"], "New logo");
    EXPECT_EQ(changed["tags"], Json({"blue"}));
    EXPECT_EQ(changed["id"], id) << "a private that is no boolean moves nothing";
    // The backup is named after the day sent and holds the index from before this update. The add
    // went out with the same day, so it must not have used up that day's copy.
    EXPECT_EQ(read_text(data / "backups" / "media" / "library-2026-10-05.json"), first_index);
    EXPECT_EQ(update(id, Json{{"private", true}}), "error: Private images need a data folder protected with passwords.");
    EXPECT_EQ(update(id, Json::array()).substr(0, 6), "json: ") << "a patch that is no object changes nothing";
}

TEST_F(MediaCommands, DeleteMovesThePictureIntoBackupsAndDropsItsThumbnail) {
    const vault::Bytes logo = picture("logo");
    const std::string id = add_id(logo, Json{{"name", "Logo"}});
    ASSERT_EQ(thumb_put(id, picture("thumb")), "json: null");
    const std::string answer = del(id);
    EXPECT_EQ(Json::parse(answer.substr(6))["name"], "Logo");
    EXPECT_EQ(read_text(data / "backups" / "media" / (id + ".png")), text_of(logo));
    EXPECT_FALSE(fs::exists(data / "media" / (id + ".png")));
    EXPECT_FALSE(fs::exists(data / "media" / "thumbs" / (id + ".thumb")));
    EXPECT_EQ(ids_listed(), std::vector<std::string>());
    EXPECT_EQ(del(id), "error: Unknown image.");
}

TEST_F(MediaCommands, Thumbnails) {
    const std::string id = add_id(picture("logo"));
    EXPECT_EQ(show(read("media_thumb", id)), "bytes: 0") << "none stored yet is no error";
    vault::Bytes svg{'<', 's', 'v', 'g', '>'};
    // SVG and GIF are formats that media_add accepts, yet they are refused as thumbnails, so the
    // two commands keep separate lists of types.
    vault::Bytes gif{'G', 'I', 'F', '8', '9', 'a', 0, 0};
    vault::Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0};
    const vault::Bytes largest = picture_of_size(524288), too_large = picture_of_size(524289);
    struct Row {
        const char* name;
        vault::Bytes bytes;
        std::string want;
    };
    // The refused rows come first and the two accepted ones last, so the read after the loop also
    // shows that the JPEG has replaced the larger thumbnail stored before it.
    const Row rows[] = {
        {"one byte too many", too_large, "error: A thumbnail must be a small picture."},
        {"empty", {}, "error: A thumbnail must be a small picture."},
        {"an SVG", svg, "error: A thumbnail must be PNG, JPG or WebP."},
        {"a GIF", gif, "error: A thumbnail must be PNG, JPG or WebP."},
        {"the largest", largest, "json: null"},
        {"a JPEG", jpeg, "json: null"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(thumb_put(id, r.bytes), r.want);
    }
    EXPECT_EQ(read("media_thumb", id).bytes, jpeg);
    // A thumbnail file whose bytes are no picture is not handed out.
    write_text(data / "media" / "thumbs" / (id + ".thumb"), "junk");
    EXPECT_EQ(show(read("media_thumb", id)), "bytes: 0");
}

// The media lock orders the changes: every one of twenty adds at once lands in the index.
TEST_F(MediaCommands, TwentyAddsAtOnceAllLand) {
    std::vector<std::thread> adders;
    // The twenty slots exist before a thread starts and each thread writes its own, so the answers
    // need no lock; the checks wait for the joins. The pictures differ on purpose, since equal
    // bytes would give one id and one record.
    std::vector<std::string> answers(20);
    for (int i = 0; i < 20; ++i)
        adders.emplace_back([&, i] { answers[i] = show(add(picture("picture " + std::to_string(i)))); });
    for (auto& t : adders) t.join();
    for (const auto& a : answers) EXPECT_EQ(a.substr(0, 6), "json: ") << a;
    EXPECT_EQ(ids_listed().size(), 20u);
}

// ---------------------------------------------------------------------------------------------
// A protected folder

class ProtectedMedia : public MediaCommands {
protected:
    // Opens the keys directly and stores them, without the unlock command, so no sign-in entry
    // joins the log that a later test compares from its first line. A failing ASSERT leaves only
    // this helper, and the test goes on.
    void sign_in(std::size_t who) {
        // The passwords stand in the order of the people in the vault, the same order as the
        // constants ann, ed, ned and vi below, so all of these have to change together.
        const char* passwords[] = {"ann-password", "ed-password", "ned-password", "vi-password"};
        auto state = vault::open_vault_keys(data, made.id_of(who), passwords[who]);
        ASSERT_TRUE(state) << state.error().message;
        lock_sign_in().store(std::move(*state));
    }
    std::vector<std::string> log() {
        std::vector<std::string> out;
        const Json report = vault::read_activity_log(data, *made.keys);
        for (const Json& e : report["entries"])
            out.push_back(e["action"].get<std::string>() + " '" + e["target"].get<std::string>() + "' " +
                          json::dump_compact(e["detail"]));
        return out;
    }
    std::string detail(const std::string& id, bool is_private) {
        return json::dump_compact(Json{{"id", id}, {"private", is_private}});
    }

    TestVault made = make_test_vault(data, media_people());
    static constexpr std::size_t ann = 0, ed = 1, ned = 2, vi = 3;
};

TEST_F(ProtectedMedia, EveryCommandNeedsSomeoneSignedIn) {
    // This id belongs to no image, so an answer of "Unknown image." would show that the lookup ran
    // before the sign-in check.
    const std::string any_id(32, 'a');
    EXPECT_EQ(run("media_list"), "error: locked: sign in first.");
    EXPECT_EQ(id_call("media_read", any_id), "error: locked: sign in first.");
    EXPECT_EQ(id_call("media_thumb", any_id), "error: locked: sign in first.");
    EXPECT_EQ(thumb_put(any_id, picture("t")), "error: locked: sign in first.");
    EXPECT_EQ(show(add(picture("p"))), "error: locked: sign in first.");
    EXPECT_EQ(update(any_id, Json::object()), "error: locked: sign in first.");
    EXPECT_EQ(del(any_id), "error: locked: sign in first.");
    EXPECT_FALSE(fs::exists(data / "media"));
}

TEST_F(ProtectedMedia, AnAdminsDayWithSharedAndPrivateImages) {
    sign_in(ann);
    const vault::Bytes logo = picture("logo"), secret = picture("secret");
    const std::string shared = add_id(logo, Json{{"name", "Logo"}});
    const std::string own = add_id(secret, Json{{"name", "Secret"}, {"private", true}});
    // The same bytes have another id in a private scope than in the shared one, so a shared and a
    // private copy can stand side by side.
    EXPECT_NE(own, media::media_content_id(secret, media::MediaScope::shared()));
    const Json listed = list();
    EXPECT_EQ(listed["canPrivate"], true);
    EXPECT_EQ(ids_listed(), (std::vector<std::string>{shared, own}));
    EXPECT_EQ(listed["images"][0]["by"]["name"], "Ann");
    EXPECT_EQ(listed["images"][1]["private"], true);
    EXPECT_EQ(read("media_read", own).bytes, secret);
    EXPECT_FALSE(fs::exists(data / "media" / (shared + ".png"))) << "every picture is sealed";
    EXPECT_EQ(read_text(data / "media" / (shared + ".bin")).find("logo"), std::string::npos);

    ASSERT_EQ(thumb_put(own, picture("own thumb")), "json: null");
    EXPECT_EQ(read("media_thumb", own).bytes, picture("own thumb"));
    EXPECT_TRUE(fs::exists(data / "media" / "thumbs" / (own + ".bin")));

    EXPECT_EQ(Json::parse(update(shared, Json{{"name", "Brand"}}).substr(6))["name"], "Brand");
    // Making the image private changes its scope and with it the id, so a caller has to go on with
    // the id in the answer; the old one is unknown from then on.
    const Json made_private = Json::parse(update(shared, Json{{"private", true}}).substr(6));
    const std::string moved = made_private["id"];
    EXPECT_NE(moved, shared) << "a move gives the image the id of its new scope";
    EXPECT_EQ(made_private["private"], true);
    EXPECT_EQ(id_call("media_read", shared), "error: Unknown image.");
    EXPECT_EQ(read("media_read", moved).bytes, logo);

    // The secret picture is shared now; making it shared again finds it there.
    const std::string shared_secret = add_id(secret);
    const Json shared_back = Json::parse(update(own, Json{{"private", false}}).substr(6));
    EXPECT_EQ(shared_back["id"], shared_secret) << "the shared record already there is the answer";
    EXPECT_EQ(id_call("media_read", own), "error: Unknown image.");
    EXPECT_FALSE(fs::exists(data / "media" / "thumbs" / (own + ".bin")));
    EXPECT_EQ(Json::parse(del(moved).substr(6))["private"], true);

    // A private image's name stays out of the log, so the target is empty even for "Secret". A
    // move is logged under the new id, and the share entry carries the name of the shared record
    // that was already there, not the private one's.
    EXPECT_EQ(log(), (std::vector<std::string>{
                         "media.add 'Logo' " + detail(shared, false),
                         "media.add '' " + detail(own, true),
                         "media.edit 'Brand' " + detail(shared, false),
                         "media.private '' " + detail(moved, true),
                         "media.add 'Image " + shared_secret.substr(0, 6) + "' " + detail(shared_secret, false),
                         "media.share 'Image " + shared_secret.substr(0, 6) + "' " + detail(shared_secret, false),
                         "media.delete '' " + detail(moved, true),
                     }));
}

TEST_F(ProtectedMedia, WhoMayDoWhat) {
    sign_in(ann);
    const std::string anns = add_id(picture("ann's"), Json{{"name", "Ann's"}});
    sign_in(ned);
    const std::string neds_own = add_id(picture("ned's"), Json{{"private", true}});
    struct Row {
        const char* name;
        std::size_t who;
        // A function rather than a ready answer, because the command has to run after the row's
        // person has signed in, not while the table is built.
        std::function<std::string()> act;
        std::string want;
    };
    const std::string no_right = "error: You don't have the right to add and change images in the media library.";
    const std::string viewer = "error: You can view the media library, not change it.";
    // The first row expects 1 although two images are stored: Ann's shared one is listed for Vi
    // and Ned's private one is not. A viewer's thumbnail is refused with a different sentence than
    // a viewer's other changes.
    const Row rows[] = {
        {"a viewer lists", vi, [&] { return std::to_string(ids_listed().size()); }, "1"},
        {"a viewer reads", vi, [&] { return show(read("media_read", anns)); }, "bytes: " + std::to_string(picture("ann's").size())},
        {"a viewer adds", vi, [&] { return show(add(picture("vi"))); }, viewer},
        {"a viewer renames", vi, [&] { return update(anns, Json{{"name", "x"}}); }, viewer},
        {"a viewer deletes", vi, [&] { return del(anns); }, viewer},
        {"a viewer stores a thumbnail", vi, [&] { return thumb_put(anns, picture("t")); }, "error: You can only view this data."},
        {"without manageMedia: a shared add", ned, [&] { return show(add(picture("ned shared"))); }, no_right},
        {"without manageMedia: a shared rename", ned, [&] { return update(anns, Json{{"name", "x"}}); }, no_right},
        {"without manageMedia: a shared thumbnail", ned, [&] { return thumb_put(anns, picture("t")); }, no_right},
        {"without manageMedia: sharing one's own", ned, [&] { return update(neds_own, Json{{"private", false}}); }, no_right},
        {"without manageMedia: one's own thumbnail", ned, [&] { return thumb_put(neds_own, picture("t")); }, "json: null"},
        {"an editor makes another's image private", ed, [&] { return update(anns, Json{{"private", true}}); },
         "error: Only the person who added an image can make it private."},
        {"the others' private images stay unseen", ed, [&] { return id_call("media_read", neds_own); }, "error: Unknown image."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        sign_in(r.who);
        EXPECT_EQ(r.act(), r.want);
    }
    sign_in(ed);
    const std::string eds = add_id(picture("ed's"));
    sign_in(ann);
    EXPECT_EQ(update(eds, Json{{"private", true}}), "error: Only the person who added an image can make it private.")
        << "an admin too";
}

TEST_F(ProtectedMedia, ARecoveryKeySignInHasNoPrivateImages) {
    auto state = vault::open_vault_keys(data, "recovery", made.recovery_code);
    ASSERT_TRUE(state) << state.error().message;
    lock_sign_in().store(std::move(*state));
    // canPrivate tells the page beforehand what the add below runs into: the same refusal that a
    // plain folder gives.
    EXPECT_EQ(list()["canPrivate"], false);
    EXPECT_EQ(show(add(picture("p"), Json{{"private", true}})),
              "error: Private images need a data folder protected with passwords.");
}

TEST_F(ProtectedMedia, TamperedFilesAreRefusedWithTheirSentences) {
    sign_in(ann);
    const std::string id = add_id(picture("logo")), other = add_id(picture("other"));
    ASSERT_EQ(thumb_put(id, picture("thumb")), "json: null");
    // Flipping the lowest bit of the last byte keeps the length and changes as little as possible.
    // The file must not be empty, since back() needs a byte.
    const auto flip_last_byte = [](const fs::path& path) {
        std::string bytes = read_text(path);
        bytes.back() = static_cast<char>(bytes.back() ^ 1);
        write_text(path, bytes);
    };
    flip_last_byte(data / "media" / "thumbs" / (id + ".bin"));
    EXPECT_EQ(show(read("media_thumb", id)), "bytes: 0") << "the page makes a new thumbnail";
    // The file put in place is itself undamaged, so only a tie between the contents and the id can
    // reveal the swap, and it gets a sentence of its own. The copy has to come before the other
    // file is flipped below.
    fs::copy_file(data / "media" / (other + ".bin"), data / "media" / (id + ".bin"), fs::copy_options::overwrite_existing);
    EXPECT_EQ(id_call("media_read", id), "error: An image was changed outside the app, so it is not trusted.")
        << "another image's file in its place";
    flip_last_byte(data / "media" / (other + ".bin"));
    EXPECT_EQ(id_call("media_read", other), "error: An image is damaged.");
    flip_last_byte(data / "media" / "library.bin");
    // Taken after the damage, so it holds the broken library: a failed add has to leave that as it
    // is instead of starting an empty one.
    const auto before = snapshot(data);
    EXPECT_EQ(run("media_list"), "error: The media library is damaged.");
    EXPECT_EQ(show(add(picture("new"))), "error: The media library is damaged.");
    EXPECT_EQ(snapshot(data), before) << "a library that cannot be read is never replaced";
}

// Another copy of the program removed a person, which replaced the keys this copy's sign-in
// holds: every command that opens or seals pictures says so truthfully, drops the stale keys
// (the page goes back to sign-in) and writes nothing.
TEST_F(ProtectedMedia, KeysReplacedByAnotherCopySendBackToSignIn) {
    sign_in(ann);
    const std::string id = add_id(picture("logo"));
    ASSERT_EQ(thumb_put(id, picture("thumb")), "json: null");
    struct Row {
        const char* name;
        std::function<std::string()> act;
    };
    const Row rows[] = {
        {"list", [&] { return run("media_list"); }},
        {"read", [&] { return id_call("media_read", id); }},
        {"add", [&] { return show(add(picture("new"))); }},
        {"rename", [&] { return update(id, Json{{"name", "x"}}); }},
        {"delete", [&] { return del(id); }},
        {"store a thumbnail", [&] { return thumb_put(id, picture("t2")); }},
    };
    // One stale sign-in per row is collected before the keys change, because a command that meets
    // stale keys drops them and the next row would otherwise find nobody signed in.
    std::vector<vault::SignInStatePtr> stale;
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        sign_in(ed);
        stale.push_back(lock_sign_in().take());
    }
    sign_in(ann);   // the other copy
    ASSERT_EQ(run("vault_remove_person", Payload::of_json(Json{{"id", made.id_of(vi)}})), "json: null");
    const auto before = snapshot(data);
    for (std::size_t n = 0; n < std::size(rows); ++n) {
        SCOPED_TRACE(rows[n].name);
        lock_sign_in().store(std::move(stale[n]));
        EXPECT_EQ(rows[n].act(), "error: locked: Your keys were replaced in another copy of Tarnwick, so sign in again.");
        EXPECT_EQ(lock_sign_in().person_in(data), nullptr);
        EXPECT_EQ(snapshot(data), before);
    }
    // A fresh sign-in with the same password still opens the picture, so replacing the keys has
    // kept the stored images readable.
    sign_in(ed);
    EXPECT_EQ(show(read("media_read", id)), "bytes: " + std::to_string(picture("logo").size()));
}

}  // namespace
}  // namespace tarnwick::main
