// The portable bridge: key check, routing, upload pieces and answer encoding.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <future>

#include "webview/bridge.hpp"
#include "webview/pool.hpp"

namespace tarnwick::webview {
namespace {

// The tests below depend on its length of 20: one takes the first 19 characters as a prefix and
// another changes the character at index 10.
const std::string key = "rC7.x!a0Kp/3^zQ9[v@w";
// The bridge has to repeat this text unchanged in Access-Control-Allow-Origin, for preflights as
// well as for answers.
const std::string origin = "app://localhost";

// A plain literal passed here ends at its first zero byte, because string_view measures it that
// way. Data with a zero byte needs a std::string built with an explicit length.
Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }
std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Builds a call that passes the key check, so a refusal in a test has another cause. Leaving
// `headers` out marks the body as JSON; passing an empty list sends no content type at all, which
// the upload pieces use.
IpcRequest post(std::string path, std::string_view body = {},
                std::vector<std::pair<std::string, std::string>> headers = {{"content-type", "application/json"}}) {
    IpcRequest r{"POST", std::move(path), {}, bytes(body)};
    r.headers.add("x-tarnwick-key", key);
    for (auto& [n, v] : headers) r.headers.add(n, v);
    return r;
}

// Compares names exactly, unlike the lookup on request headers, so a test has to spell a response
// header just as the bridge writes it. With duplicates the first one wins.
std::optional<std::string> header(const IpcResponse& r, std::string_view name) {
    for (const auto& [n, v] : r.headers)
        if (n == name) return v;
    return std::nullopt;
}

// The answer a finished route carries: its kind header and its body.
std::pair<std::string, std::string> answer_of(const Routed& r) {
    // EXPECT instead of ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one. A route of another kind is reported and the caller goes on with
    // whatever the response holds.
    EXPECT_EQ(r.kind, Routed::Kind::finished);
    return {header(r.response, "x-tarnwick-answer").value_or("none"), text(r.response.body)};
}

TEST(InvokeKey, MatchesOnlyTheExactKey) {
    // Flipping the lowest bit keeps the length and changes one character, so a comparison that
    // skips either end of the key is caught.
    std::string first_off = key, last_off = key;
    first_off[0] ^= 1;
    last_off.back() ^= 1;
    // These strings need names because Case holds views; a view of a temporary would dangle before
    // the loop reads it.
    const std::string longer = key + "x", twice = key + key;
    struct Case { const char* name; std::string_view expected; std::optional<std::string_view> given; bool want; };
    // An absent header and an empty one are separate cases, since `given` is an optional. The last
    // row matters most: with no key configured, an empty key must not match, or each call that
    // sends an empty key would be let in.
    const Case cases[] = {
        {"right", key, key, true},
        {"missing", key, std::nullopt, false},
        {"empty", key, "", false},
        {"first character off", key, first_off, false},
        {"last character off", key, last_off, false},
        {"prefix", key, std::string_view(key).substr(0, 19), false},
        {"one character longer", key, longer, false},
        {"key twice", key, twice, false},
        {"no key configured", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(key_matches(c.expected, c.given), c.want);
    }
}

TEST(Bridge, DropsCallsWithoutTheRightKey) {
    std::string one_off = key;
    one_off[10] ^= 1;
    struct Case { const char* name; std::vector<std::pair<std::string, std::string>> headers; };
    const Case cases[] = {
        {"no key", {}},
        {"wrong key", {{"x-tarnwick-key", "wrong"}}},
        {"one character off", {{"x-tarnwick-key", one_off}}},
        {"key under another name", {{"x-tarnwick-token", key}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge bridge(key, origin);
        bool ran = false;
        // One path for each way a call can go: a command, an upload piece and a window action. The
        // key has to be checked before the path decides anything.
        for (std::string path : {"/save_data", "/__upload/u1/0", "/__window/destroy"}) {
            // Built by hand because post() would add the right key.
            IpcRequest r{"POST", path, {}, bytes("{}")};
            for (auto& [n, v] : c.headers) r.headers.add(n, v);
            Routed routed = bridge.route(std::move(r));
            // Collects over all three paths: a command or window result here would mean that the
            // call got past the key check.
            ran |= routed.kind != Routed::Kind::finished;
            // The refusal is a bare 403, with neither answer kind nor body, so it can't be
            // mistaken for a command's own error, which travels with status 200.
            EXPECT_EQ(routed.response.status, 403);
            EXPECT_FALSE(header(routed.response, "x-tarnwick-answer"));
            EXPECT_TRUE(routed.response.body.empty());
        }
        EXPECT_FALSE(ran);
        // The keyless piece was not kept: a call naming it finds nothing.
        auto taken = answer_of(bridge.route(post("/add_pdf", "", {{"x-tarnwick-upload", "u1"}, {"x-tarnwick-pieces", "1"}})));
        EXPECT_EQ(taken.second, msg::upload_incomplete);
    }
}

TEST(Bridge, ReadsArgumentsByContentType) {
    struct Case { const char* name; const char* type; const char* body; bool want_raw; Json want_json; };
    // The type is matched without regard to case or parameters, so "Application/JSON;
    // charset=utf-8" is parsed. Whatever is not JSON, including a missing type, arrives as raw
    // bytes, even when the body looks like JSON, as in the third case.
    const Case cases[] = {
        {"json", "application/json", R"({"json":"{}","day":"2024-05-01"})", false, {{"json", "{}"}, {"day", "2024-05-01"}}},
        {"json with charset, any case", "Application/JSON; charset=utf-8", "[1,2]", false, {1, 2}},
        {"octet stream", "application/octet-stream", "{\"not\":\"parsed\"}", true, {}},
        {"no content type", nullptr, "\x01\x02", true, {}},
        {"other type", "text/plain", "abc", true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge bridge(key, origin);
        // Always handed to post(), even when empty; otherwise its default would add the JSON type
        // and the "no content type" case would test nothing.
        std::vector<std::pair<std::string, std::string>> headers;
        if (c.type) headers.emplace_back("Content-Type", c.type);
        Routed r = bridge.route(post("/save_data", c.body, headers));
        // Stops here for other kinds, because name and payload carry meaning for a command alone.
        // The name is the path without its leading slash.
        ASSERT_EQ(r.kind, Routed::Kind::command);
        EXPECT_EQ(r.name, "save_data");
        EXPECT_EQ(r.payload.is_raw(), c.want_raw);
        if (c.want_raw) EXPECT_EQ(text(r.payload.raw), c.body);
        else EXPECT_EQ(r.payload.json, c.want_json);
    }
}

TEST(Bridge, AnswersBrokenJsonWithASentence) {
    Bridge bridge(key, origin);
    // A cut-off object, an empty body and single-quoted names all fail to parse. The empty body is
    // the one to remember: a command without arguments still has to send something like "{}" when
    // its type is JSON.
    for (const char* body : {"{\"json\":", "", "{'a':1}"}) {
        SCOPED_TRACE(body);
        EXPECT_EQ(answer_of(bridge.route(post("/save_data", body))),
                  std::make_pair(std::string("error"), std::string(msg::bad_json)));
    }
}

TEST(Bridge, PassesHeadersOnButNeverTheKey) {
    Bridge bridge(key, origin);
    // The path is percent-decoded before it becomes the name, so "%5F" turns into "_" and the
    // command is "media_add". Header values are passed on as they came.
    Routed r = bridge.route(post("/media%5Fadd", "\x89PNG",
                                 {{"content-type", "application/octet-stream"}, {"X-Info", "%7B%22a%22%3A1%7D"}}));
    ASSERT_EQ(r.kind, Routed::Kind::command);
    EXPECT_EQ(r.name, "media_add");
    EXPECT_EQ(r.headers.find("x-info"), "%7B%22a%22%3A1%7D");   // decoding is the command's
    // The key is taken out before the headers reach a command. Request headers are looked up
    // without regard to case, so "X-Info" is found as "x-info" above and no spelling of the key's
    // name should find it here.
    EXPECT_FALSE(r.headers.find("x-tarnwick-key"));
}

TEST(Bridge, RefusesWhatIsNotACommandCall) {
    Bridge bridge(key, origin);
    // Starts from a call with the right key, so the method alone is the reason for the refusal.
    IpcRequest get = post("/save_data");
    get.method = "GET";
    EXPECT_EQ(answer_of(bridge.route(std::move(get))).second, msg::not_a_call);
    // In order: an unknown window action, a piece without an index, an index that is no number, an
    // upload id with an encoded slash, and a path without its leading slash. None may fall through
    // and become a command of that name.
    for (const char* path : {"/__window/open", "/__upload/u1", "/__upload/u1/x", "/__upload/a%2Fb/0", "save_data"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(answer_of(bridge.route(post(path, "{}"))).second, msg::not_a_call);
    }
}

TEST(Bridge, AnswersPreflightWithoutRunningAnything) {
    Bridge bridge(key, origin);
    // Carries no key on purpose. A browser sends the preflight by itself, without the values of
    // custom headers, so demanding the key here would block the real call that follows.
    Routed r = bridge.route(IpcRequest{"OPTIONS", "/save_data", {}, {}});
    EXPECT_EQ(r.kind, Routed::Kind::finished);
    EXPECT_EQ(r.response.status, 204);
    EXPECT_EQ(header(r.response, "Access-Control-Allow-Origin"), origin);
}

TEST(Bridge, RoutesWindowActions) {
    using Action = WindowRequest::Action;
    struct Case { const char* name; const char* path; const char* body; Action action; std::string theme; };
    // An empty theme in the result means "follow the system", which the page asks for with an
    // explicit null. Actions without a theme leave the same empty string, so the action has to be
    // looked at first.
    const Case cases[] = {
        {"destroy", "/__window/destroy", "{}", Action::destroy, ""},
        {"dark", "/__window/theme", R"({"theme":"dark"})", Action::set_theme, "dark"},
        {"light", "/__window/theme", R"({"theme":"light"})", Action::set_theme, "light"},
        {"back to the system's", "/__window/theme", R"({"theme":null})", Action::set_theme, ""},
        {"dropped files", "/__window/dropped", "{}", Action::dropped_list, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge bridge(key, origin);
        Routed r = bridge.route(post(c.path, c.body));
        ASSERT_EQ(r.kind, Routed::Kind::window);
        EXPECT_EQ(r.window.action, c.action);
        EXPECT_EQ(r.window.theme, c.theme);
    }
    Bridge bridge(key, origin);
    Routed file = bridge.route(post("/__window/dropped-file", R"({"drop":3,"index":1})"));
    ASSERT_EQ(file.kind, Routed::Kind::window);
    EXPECT_EQ(file.window.drop, 3u);
    EXPECT_EQ(file.window.index, 1u);
    // An unknown name, a missing member, a number and a body that is no object. The "{}" case
    // keeps a missing theme apart from a null one: null resets the theme, a missing one is
    // refused.
    for (const char* body : {R"({"theme":"blue"})", "{}", R"({"theme":1})", "null"}) {
        SCOPED_TRACE(body);
        Routed r = bridge.route(post("/__window/theme", body));
        EXPECT_NE(r.kind, Routed::Kind::window);
    }
}

// ---- upload pieces -----------------------------------------------------------------------------

Routed send_pieces(Bridge& bridge, const std::string& id, const std::vector<std::pair<int, std::string>>& pieces,
                   int count, const char* type = "application/octet-stream") {
    // Plays the page's part: each piece is posted to /__upload/<id>/<index>, then the real call
    // goes out with an empty body and names the id and the number of pieces in its headers. The
    // pieces go in the order given, which lets a case send them shuffled or twice.
    for (const auto& [index, piece] : pieces) {
        Routed stored = bridge.route(post("/__upload/" + id + "/" + std::to_string(index), piece, {}));
        // A stored piece is answered with kind "json". Anything else is returned at once, so the
        // caller sees why the piece was refused and not a later error.
        if (answer_of(stored).first != "json") return stored;
    }
    // The content type of this last call decides how the joined bytes are read; the pieces
    // themselves were sent without one.
    return bridge.route(post("/import_workspace", "",
                             {{"content-type", type}, {"x-tarnwick-upload", id}, {"x-tarnwick-pieces", std::to_string(count)}}));
}

TEST(Uploads, JoinPiecesInIndexOrder) {
    struct Case { const char* name; std::vector<std::pair<int, std::string>> pieces; int count; std::string want; };
    // `count` is the number of different indexes, not of posts. In the third case piece 1 is sent
    // as "xx" and again as "cd": three posts, count 2, and the later data wins, giving "abcd".
    const Case cases[] = {
        {"in order", {{0, "ab"}, {1, "cd"}, {2, "e"}}, 3, "abcde"},
        {"out of order", {{2, "e"}, {0, "ab"}, {1, "cd"}}, 3, "abcde"},
        {"a piece sent twice counts once", {{0, "ab"}, {1, "xx"}, {1, "cd"}}, 2, "abcd"},
        {"one piece", {{0, "whole"}}, 1, "whole"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge bridge(key, origin);
        Routed r = send_pieces(bridge, "up1", c.pieces, c.count);
        ASSERT_EQ(r.kind, Routed::Kind::command);
        EXPECT_TRUE(r.payload.is_raw());
        EXPECT_EQ(text(r.payload.raw), c.want);
    }
}

TEST(Uploads, JsonArgumentsMayComeInPieces) {
    Bridge bridge(key, origin);
    // The cut falls inside the word "version", within a quoted string, so neither piece is valid
    // JSON alone. Parsing has to wait until the pieces are joined.
    Routed r = send_pieces(bridge, "j", {{0, R"({"json":"{\"ver)"}, {1, R"(sion\":2}","day":"d"})"}}, 2, "application/json");
    ASSERT_EQ(r.kind, Routed::Kind::command);
    EXPECT_EQ(r.payload.json, (Json{{"json", "{\"version\":2}"}, {"day", "d"}}));
}

TEST(Uploads, RefuseIncompleteOrUnknownUploads) {
    struct Case { const char* name; std::vector<std::pair<int, std::string>> pieces; int count; };
    // The indexes must be exactly 0 to count - 1. Comparing the number of pieces is not enough: 0,
    // 2 and 3 are three pieces for a count of 3, yet piece 1 is missing. A count of 0 is refused
    // even though a piece is there.
    const Case cases[] = {
        {"missing middle piece", {{0, "a"}, {2, "c"}}, 3},
        {"missing last piece", {{0, "a"}, {1, "b"}}, 3},
        {"more pieces than named", {{0, "a"}, {1, "b"}, {2, "c"}}, 2},
        {"a piece past the end instead of a missing one", {{0, "a"}, {2, "c"}, {3, "d"}}, 3},
        {"no pieces sent", {}, 1},
        {"zero pieces named", {{0, "a"}}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Bridge bridge(key, origin);
        EXPECT_EQ(answer_of(send_pieces(bridge, "up2", c.pieces, c.count)),
                  std::make_pair(std::string("error"), std::string(msg::upload_incomplete)));
    }
}

TEST(Uploads, AreForgottenOnceTaken) {
    UploadStore store;
    ASSERT_TRUE(store.put("u", 0, bytes("a")));
    // A successful take removes the upload, so asking again looks the same as asking for an id
    // that was never sent, and no memory stays behind.
    ASSERT_TRUE(store.take("u", 1));
    auto again = store.take("u", 1);
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, msg::upload_incomplete);
    EXPECT_EQ(store.pending_uploads(), 0u);
}

TEST(Uploads, RefuseMoreThanTheCap) {
    // The cap is 10 bytes here, counted for each upload over all its pieces.
    UploadStore store(10);
    // The running total is 5, then 6 once piece 0 is replaced (not 11), then 10 with piece 1. The
    // cap itself is allowed; the single byte after it would make 11 and is refused.
    ASSERT_TRUE(store.put("big", 0, bytes("12345")));
    ASSERT_TRUE(store.put("big", 0, bytes("123456")));   // a replaced piece counts once
    ASSERT_TRUE(store.put("big", 1, bytes("1234")));     // exactly the cap
    auto over = store.put("big", 2, bytes("1"));
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().message, msg::upload_too_large);
    // Once refused, later pieces and the call itself are refused too.
    EXPECT_FALSE(store.put("big", 3, bytes("")));
    // The error stays "too large" and does not turn into "incomplete", so the page learns the real
    // reason even if it asks only at the end.
    auto taken = store.take("big", 3);
    ASSERT_FALSE(taken);
    EXPECT_EQ(taken.error().message, msg::upload_too_large);
    // Other uploads are not affected.
    ASSERT_TRUE(store.put("small", 0, bytes("ok")));
    EXPECT_TRUE(store.take("small", 1));
}

TEST(Uploads, RefuseAbsurdPieceIndexes) {
    UploadStore store;
    // Indexes count from zero, so max_pieces itself is already out of range. One byte of data is
    // far from any size limit; the index alone causes the refusal.
    auto r = store.put("u", UploadStore::max_pieces, bytes("a"));
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().message, msg::upload_too_large);
}

TEST(Uploads, ForgetAbandonedUploads) {
    UploadStore store;
    // Times are passed in, so the test needs no waiting.
    auto start = UploadStore::Clock::now();
    ASSERT_TRUE(store.put("left", 0, bytes("a"), start));
    ASSERT_TRUE(store.put("fresh", 0, bytes("b"), start + std::chrono::minutes(5)));
    // At minute 11 "left" has been idle for 11 minutes and is dropped, while "fresh", begun 6
    // minutes earlier, stays. Storing a piece is what clears old uploads out, so the limit has to
    // lie between those two ages for this test to hold.
    ASSERT_TRUE(store.put("fresh", 1, bytes("c"), start + std::chrono::minutes(11)));
    EXPECT_EQ(store.pending_uploads(), 1u);
    EXPECT_FALSE(store.take("left", 1));
    EXPECT_TRUE(store.take("fresh", 2));
}

// ---- answers -----------------------------------------------------------------------------------

TEST(Answers, EncodeKindAndCorsHeaders) {
    Bridge bridge(key, origin);
    struct Case { const char* name; Answer answer; std::string kind, body; };
    // The raw case gives its length explicitly, because a literal that starts with a zero byte
    // would otherwise read as empty. The object is written with "b" first to show that the output
    // order comes from sorting.
    const Case cases[] = {
        {"json object, keys sorted", Answer::of_json({{"b", 1}, {"a", "x"}}), "json", R"({"a":"x","b":1})"},
        {"nothing", Answer::null(), "json", "null"},
        {"raw bytes", Answer::of_bytes(bytes(std::string("\x00\xff", 2))), "raw", std::string("\x00\xff", 2)},
        {"error sentence", Answer::of_error("locked: sign in first."), "error", "locked: sign in first."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IpcResponse r = bridge.encode(c.answer);
        // Errors are sent with status 200 as well; the page tells them apart by x-tarnwick-answer.
        EXPECT_EQ(r.status, 200);
        EXPECT_EQ(header(r, "x-tarnwick-answer"), c.kind);
        EXPECT_EQ(text(r.body), c.body);
        EXPECT_EQ(header(r, "Access-Control-Allow-Origin"), origin);
        // A browser hides custom response headers from a cross-origin script unless they are
        // listed here. A new header for the page has to be added to this list as well.
        EXPECT_EQ(header(r, "Access-Control-Expose-Headers"), "x-tarnwick-answer, x-tarnwick-encoding, x-tarnwick-parts");
        // Short bodies go out as they are, and the missing header is how the page knows not to
        // inflate them.
        EXPECT_EQ(header(r, "x-tarnwick-encoding"), std::nullopt);
    }
}

// Inflates one gzip member alone; nullopt unless it is exactly one whole member.
std::optional<std::string> inflate_member(const std::uint8_t* data, std::size_t size) {
    // Zeroing the struct leaves the allocator hooks null, which makes zlib use its own; it has to
    // happen before inflateInit2 reads them.
    z_stream z{};
    // 15 is the largest window and adding 16 makes zlib accept a gzip wrapper and no other, so a
    // bare zlib stream fails.
    if (inflateInit2(&z, 15 + 16) != Z_OK) return std::nullopt;
    std::string out;
    char buffer[1 << 16];
    z.next_in = const_cast<std::uint8_t*>(data);
    z.avail_in = static_cast<uInt>(size);
    int rc = Z_OK;
    // Each round offers an empty buffer and keeps what was filled. The loop ends with Z_STREAM_END
    // after the member's checksum, or with an error; input that is cut short ends it too, because
    // inflate reports Z_BUF_ERROR once it can make no progress.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    }
    // inflate stops at the end of the first member, so bytes left in avail_in mean that the given
    // size reaches into the next one.
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? std::optional(out) : std::nullopt;
}

// True when `s` starts and ends on whole UTF-8 sequences (it starts on no continuation byte
// and its last lead byte has all its continuation bytes).
bool whole_sequences(std::string_view s) {
    if (s.empty()) return true;
    // UTF-8 continuation bytes have 10 as their top two bits, which is what the mask 0xC0
    // compares.
    if ((static_cast<unsigned char>(s.front()) & 0xC0) == 0x80) return false;
    // Walks back from the last byte over continuation bytes to the lead byte of the last sequence.
    std::size_t lead = s.size() - 1;
    while (lead > 0 && (static_cast<unsigned char>(s[lead]) & 0xC0) == 0x80) --lead;
    const auto b = static_cast<unsigned char>(s[lead]);
    // The lead byte tells the length, tested from the highest range down. For E2 82 AC the lead is
    // E2, so 3 bytes are expected and 3 are there; without AC only 2 remain and the check fails.
    const std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    return s.size() - lead == length;
}

// The text a compressed answer carries, read the way the page reads it: the members listed in
// x-tarnwick-parts, each inflated on its own, in order. Each member must hold whole UTF-8
// sequences, so it decodes alone.
std::string inflate_parts(const IpcResponse& r) {
    const auto sizes = header(r, "x-tarnwick-parts");
    EXPECT_TRUE(sizes.has_value());
    if (!sizes) return {};
    std::vector<std::size_t> parts;
    // Splits the list at its commas. With "10,20" `at` goes 0, 3, 6: the end of the text stands in
    // for the last comma, and stepping past it ends the loop.
    for (std::size_t at = 0; at <= sizes->size();) {
        std::size_t comma = sizes->find(',', at);
        if (comma == std::string::npos) comma = sizes->size();
        parts.push_back(std::stoul(sizes->substr(at, comma - at)));
        at = comma + 1;
    }
    EXPECT_EQ(parts.size(), compressed_parts);
    std::string text;
    std::size_t at = 0;
    for (std::size_t size : parts) {
        EXPECT_LE(at + size, r.body.size());
        // The EXPECT above records the failure but does not stop, so this check keeps the
        // inflating from reading past the body.
        if (at + size > r.body.size()) return {};
        auto part = inflate_member(r.body.data() + at, size);
        EXPECT_TRUE(part.has_value()) << "the member at " << at << " does not inflate alone";
        if (!part) return {};
        EXPECT_TRUE(whole_sequences(*part)) << "the member at " << at << " cuts a UTF-8 sequence";
        text += *part;
        at += size;
    }
    // Catches bytes after the last listed part, which the loop itself would never look at.
    EXPECT_EQ(at, r.body.size()) << "the parts add up to the body";
    return text;
}

// Long JSON answers travel gzip-compressed and must inflate to exactly the JSON text; a long
// text answer travels as the text itself (invalid UTF-8 replaced), compressed too.
TEST(Answers, LongJsonTravelsCompressed) {
    Bridge bridge(key, origin);
    // Travels as a string value, so it need not be valid JSON itself and the array is left open.
    // The Cyrillic name puts two-byte sequences all through the text, where a careless cut would
    // split one.
    std::string workspace = "{\"invoices\":[";
    while (workspace.size() < 3 * 1024 * 1024) workspace += "{\"number\":\"INV-2026-0042\",\"notes\":\"Ђорђе\"},";
    const Answer answer = Answer::of_json(Json{{"workspace", workspace}});
    const std::string want = answer.value.dump();
    IpcResponse r = bridge.encode(answer);
    EXPECT_EQ(header(r, "x-tarnwick-answer"), "json");
    ASSERT_EQ(header(r, "x-tarnwick-encoding"), "gzip");
    EXPECT_EQ(header(r, "Access-Control-Expose-Headers"), "x-tarnwick-answer, x-tarnwick-encoding, x-tarnwick-parts");
    // The text repeats one line, so it shrinks a great deal; a body above a fifth of the size
    // would mean that little or nothing was compressed.
    EXPECT_LT(r.body.size(), want.size() / 5);
    EXPECT_EQ(inflate_parts(r), want);

    // A value that is a bare string goes out as kind "text", without quotes or escapes. The stray
    // 0xff becomes the three bytes EF BF BD, the replacement character.
    IpcResponse t = bridge.encode(Answer::of_json(Json(workspace + "\xff")));
    EXPECT_EQ(header(t, "x-tarnwick-answer"), "text");
    ASSERT_EQ(header(t, "x-tarnwick-encoding"), "gzip");
    EXPECT_EQ(inflate_parts(t), workspace + "\xEF\xBF\xBD");
}

// Wherever an even cut would fall, inside a sequence of two, three or four bytes or right after
// one, every part still holds whole sequences and the parts join to the text.
TEST(Answers, CompressedPartsNeverCutACharacter) {
    // The texts below are step * compressed_parts bytes long, which equals compress_from_bytes as
    // long as this division leaves no remainder. That length must already be enough for
    // compression, or the gzip check fails.
    const std::size_t step = compress_from_bytes / compressed_parts;
    struct Case { const char* name; std::string character; };
    const Case cases[] = {{"two bytes", "\xD0\x82"}, {"three bytes", "\xE2\x82\xAC"}, {"four bytes", "\xF0\x9F\x93\x84"}};
    for (const auto& c : cases) {
        // Both ends are included. For a three-byte character, shift 0 puts the cut just before it,
        // 1 and 2 inside it, and 3 right after it.
        for (std::size_t shift = 0; shift <= c.character.size(); ++shift) {
            SCOPED_TRACE(std::string(c.name) + ", shifted by " + std::to_string(shift));
            // A text of exactly `compressed_parts` steps whose first even cut lands `shift`
            // bytes into a character; the later cuts land wherever the characters put them.
            std::string text(step - shift, 'a');
            while (text.size() + c.character.size() <= step * compressed_parts) text += c.character;
            // Fills the space where no whole character fits. The loop above stops before passing
            // the target, so this can only lengthen the text and never cuts a character itself.
            text.resize(step * compressed_parts, 'a');
            PreparedText ready = prepare_text(text);
            ASSERT_TRUE(ready.gzip);
            ASSERT_EQ(ready.parts.size(), compressed_parts);
            // Assembles by hand the two things inflate_parts reads, the body and the list of part
            // sizes, so prepare_text is tested without the rest of the encoding.
            IpcResponse r;
            r.body = ready.body;
            std::string sizes;
            for (std::size_t size : ready.parts) sizes += (sizes.empty() ? "" : ",") + std::to_string(size);
            r.headers.emplace_back("x-tarnwick-parts", sizes);
            EXPECT_EQ(inflate_parts(r), text);
        }
    }
}

TEST(Answers, InvalidUtf8InJsonIsReplacedNotThrown) {
    Bridge bridge(key, origin);
    IpcResponse r;
    // A strict JSON writer throws on such bytes, which would leave the page without an answer. E9
    // announces a three-byte sequence but a space follows, so it is replaced alone and the space
    // survives.
    ASSERT_NO_THROW(r = bridge.encode(Answer::of_json({{"name", std::string("Caf\xe9 \xff")}})));
    EXPECT_EQ(header(r, "x-tarnwick-answer"), "json");
    EXPECT_EQ(text(r.body), "{\"name\":\"Caf\xef\xbf\xbd \xef\xbf\xbd\"}");
}

// ---- dispatch ----------------------------------------------------------------------------------

// Bridge calls may come from the main thread or from a pool thread; both must behave the same.
template <class Fn>
void on_both_threads(Fn fn) {
    {
        SCOPED_TRACE("calling thread");
        fn();
    }
    std::promise<void> done;
    // set_value comes after fn, so a ready future means that fn has returned on the pool thread.
    // The wait below is limited, which turns a task that never runs into a failure instead of a
    // hang.
    spawn_task([&] { fn(); done.set_value(); });
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST(Dispatch, AnswersForTheHandlerWhenItCannot) {
    // Shows the three ways a handler can end: true after it has answered, false for a name it does
    // not know, or an exception. In the last two cases nothing was answered yet and dispatch_call
    // has to do it.
    const CommandHandler handler = [](Call&& call) {
        if (call.name == "data_path") {
            call.responder.answer(Answer::of_json("/data"));
            return true;
        }
        if (call.name == "vault_status") throw std::runtime_error("boom");
        return false;
    };
    struct Case { const char* name; const char* command; Answer::Kind kind; std::string text; };
    // Names are matched with case, so "Data_path" is unknown. An empty name leaves two spaces in
    // the sentence. The exception's own text, "boom", does not reach the page; a fixed sentence
    // takes its place.
    const Case cases[] = {
        {"known command answers itself", "data_path", Answer::Kind::json, "/data"},
        {"unknown command", "Data_path", Answer::Kind::error, "Command Data_path not found"},
        {"empty name", "", Answer::Kind::error, "Command  not found"},
        {"handler throws", "vault_status", Answer::Kind::error, std::string(msg::command_failed)},
    };
    on_both_threads([&] {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            std::vector<Answer> got;
            // The responder collects into a vector instead of keeping the last answer, so a second
            // answer to the same call would show.
            dispatch_call(handler, Call{c.command, Payload::of_json(Json::object()), {},
                                        Responder([&](Answer a) { got.push_back(std::move(a)); })});
            // Exactly one answer for each call: none would leave the page waiting. The check also
            // guards the access to got[0] below.
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].kind, c.kind);
            EXPECT_EQ(c.kind == Answer::Kind::error ? got[0].error : got[0].value.get<std::string>(), c.text);
        }
    });
}

TEST(DecodeUriPath, DecodesOnlyWholeEscapes) {
    struct Case { const char* in; std::string want; };
    // Hex digits count in either case, and an escaped slash becomes a real one: "%41%2f%2F" gives
    // "A//". An escape that is cut short or has a wrong digit stays as written, without an error.
    // "+" stays a plus, since turning it into a space belongs to form data and not to paths.
    const Case cases[] = {
        {"/media%5Fread", "/media_read"},
        {"%41%2f%2F", "A//"},
        {"%E2%82%AC", "\xe2\x82\xac"},
        {"100%", "100%"},
        {"%4", "%4"},
        {"%zz%4g", "%zz%4g"},
        {"a+b", "a+b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(decode_uri_path(c.in), c.want);
    }
}

}  // namespace
}  // namespace tarnwick::webview
