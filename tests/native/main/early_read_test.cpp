// The workspace read while the window starts: handed out once, only while invoices.json is still
// the file that was read, never after a save, and sent exactly as a fresh read would be.
#include <gtest/gtest.h>

#include <zlib.h>

#include <chrono>
#include <functional>
#include <string>

#include "command_harness.hpp"
#include "main/storage.hpp"
#include "webview/bridge.hpp"

namespace tarnwick::main {
namespace {

namespace fs = std::filesystem;
using testing::CommandHarness;
using testing::read_text;
using testing::write_text;
using webview::Answer;
using webview::Bridge;
using webview::IpcResponse;
using webview::Json;
using webview::Payload;

// The body inflated member after member, as the page reads a compressed answer's parts.
std::string inflated(const webview::Bytes& body, std::size_t at_most) {
    z_stream z{};
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer; 15 allows the
    // largest window.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return "inflateInit failed";
    // One byte more than expected: a body that inflates to more either leaves a longer string or
    // runs out of room, and then Z_FINISH does not end in Z_STREAM_END. Both fail the comparison
    // instead of being cut to fit.
    std::string out(at_most + 1, '\0');
    z.next_in = const_cast<Bytef*>(body.data());
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int result = Z_OK;
    while ((result = inflate(&z, Z_FINISH)) == Z_STREAM_END && z.avail_in > 0) inflateReset(&z);
    // inflateReset starts the count of bytes out again: what was written ends at next_out.
    out.resize(static_cast<std::size_t>(reinterpret_cast<char*>(z.next_out) - out.data()));
    inflateEnd(&z);
    return result == Z_STREAM_END ? out : "inflate failed";
}

// Long enough to travel compressed, with text outside ASCII.
std::string long_workspace() {
    std::string text = "{\"version\":2,\"invoices\":[";
    while (text.size() < 2 * 1024 * 1024) text += "{\"number\":\"INV-2026-0042\",\"client\":{\"name\":\"Ђорђе Müller\"}},";
    // Each entry added above ends with a comma, so an empty object has to close the list for the
    // text to stay valid JSON.
    text += "{}]}";
    return text;
}

// A later edit by another program: the clock may not have moved since the read, so the test
// moves the modification time itself.
void touch_later(const fs::path& file) {
    fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(5));
}

class EarlyReadTest : public CommandHarness {
protected:
    fs::path workspace() const { return data / "invoices.json"; }
    // early_read() is shared between the tests, unlike the local EarlyRead objects below. This
    // destructor runs before that of CommandHarness, so the read is dropped before the harness is
    // taken down and nothing is left for the next test.
    ~EarlyReadTest() override { early_read().drop(); }
};

TEST_F(EarlyReadTest, IsHandedOutOnlyWhileTheFileIsTheOneRead) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> meanwhile;
        bool want_early;
    };
    const Row rows[] = {
        {"unchanged", [](const fs::path&) {}, true},
        {"rewritten in place with the same size",
         [](const fs::path& f) {
             // Also 13 bytes, like the text that was read, so the size cannot give the change
             // away; the moved modification time has to.
             write_text(f, "{\"version\":3}");
             touch_later(f);
         },
         false},
        {"grown", [](const fs::path& f) { write_text(f, "{\"version\":2,\"more\":1}"); }, false},
        {"replaced by another file (new inode)",
         [](const fs::path& f) {
             // The new file is again 13 bytes long and may carry the same time stamp, which leaves
             // only the file's identity to tell the two apart. operator+= works on a temporary
             // copy of the path, so f itself stays as it was.
             write_text(fs::path(f) += ".new", "{\"version\":4}");
             fs::rename(fs::path(f) += ".new", f);
         },
         false},
        {"removed", [](const fs::path& f) { fs::remove(f); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write_text(workspace(), "{\"version\":2}");
        EarlyRead early;
        early.start(workspace());
        // Without this wait the change could come before the read, which would then hold the new
        // content and rightly be handed out.
        early.wait_until_read();
        row.meanwhile(workspace());
        auto answer = early.take(workspace());
        ASSERT_EQ(answer.has_value(), row.want_early);
        if (answer) {
            EXPECT_EQ(answer->value, Json("{\"version\":2}"));
        }
        fs::remove(workspace());
    }
}

TEST_F(EarlyReadTest, IsNeverHandedOutWhenItCannotStandForTheFile) {
    struct Row {
        const char* name;
        std::function<void(const fs::path&)> before_start;
        std::function<void(EarlyRead&, const fs::path&)> before_take;
        std::string asked_for;   // empty: the workspace itself
    };
    const Row rows[] = {
        {"no file at start", [](const fs::path&) {}, [](EarlyRead&, const fs::path&) {}, ""},
        {"a folder of that name", [](const fs::path& f) { fs::create_directories(f); }, [](EarlyRead&, const fs::path&) {}, ""},
        {"not UTF-8 (the normal read reports it)", [](const fs::path& f) { write_text(f, "{\"a\":\"\xff\"}"); },
         [](EarlyRead&, const fs::path&) {}, ""},
        {"dropped by a save", [](const fs::path& f) { write_text(f, "{}"); }, [](EarlyRead& e, const fs::path&) { e.drop(); }, ""},
        {"already handed out once", [](const fs::path& f) { write_text(f, "{}"); },
         [](EarlyRead& e, const fs::path& f) { (void)e.take(f); }, ""},
        {"another data folder asked for", [](const fs::path& f) { write_text(f, "{}"); }, [](EarlyRead&, const fs::path&) {},
         "elsewhere/invoices.json"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.before_start(workspace());
        EarlyRead early;
        early.start(workspace());
        // No wait here: drop and take may meet a read that is still running, and the answer must
        // be empty either way.
        row.before_take(early, workspace());
        const fs::path asked = row.asked_for.empty() ? workspace() : data / row.asked_for;
        EXPECT_FALSE(early.take(asked).has_value());
        fs::remove_all(workspace());
    }
}

TEST_F(EarlyReadTest, TravelsExactlyAsAFreshReadWould) {
    const std::string text = long_workspace();
    write_text(workspace(), text);
    early_read().start(workspace());
    auto loaded = dispatch("load_data", Payload::of_json(Json::object()));
    ASSERT_TRUE(loaded.has_value());
    // prepared is what tells the two ways apart: the value alone would be the same after an
    // ordinary read of the file.
    ASSERT_NE(loaded->answer.prepared, nullptr) << "the early read was not used";
    EXPECT_EQ(loaded->answer.value, Json(text));

    Bridge bridge("key", "app://localhost");
    IpcResponse early = bridge.encode(loaded->answer);
    // This answer is built from the bare text with nothing prepared, and using one bridge for both
    // keeps key and origin the same.
    IpcResponse fresh = bridge.encode(Answer::of_json(Json(text)));
    EXPECT_EQ(early.headers, fresh.headers);
    // The inflated body is the workspace text itself, without the quotes and escapes of a JSON
    // string.
    EXPECT_EQ(inflated(early.body, text.size()), text);
    EXPECT_EQ(early.body, fresh.body);
}

TEST_F(EarlyReadTest, ASaveMeanwhileIsWhatTheNextLoadReads) {
    write_text(workspace(), "{\"version\":2,\"before\":true}");
    early_read().start(workspace());
    // The early read may already hold the old text or still be running when the save comes; the
    // load after it must give the new text in both cases.
    ASSERT_EQ(run("save_data", Payload::of_json(Json{{"json", "{\"after\":1}"}, {"day", "2026-03-01"}})), "json: null");
    EXPECT_EQ(run("load_data"), "json: \"{\\\"after\\\":1}\"");
    EXPECT_EQ(read_text(workspace()), "{\"after\":1}");
}

TEST_F(EarlyReadTest, AProtectedFolderIsNeverAnsweredFromIt) {
    write_text(workspace(), "{\"version\":2}");
    early_read().start(workspace());
    // The vault file appears only after the read was started in a plain folder, so protection has
    // to be checked when the load is answered, not when the read begins.
    write_text(data / "vault.json", "{}");
    EXPECT_EQ(run("load_data"), "error: locked: sign in first.");
}

}  // namespace
}  // namespace tarnwick::main
