/*
 * Checks how commands read named arguments, a header and a raw body, and the exact sentences they
 * refuse bad input with. The argument readers return different types, so each table row gives its
 * reader as text, `read_as` calls that reader, and `shown` turns the value or the error into one
 * string to compare. The header and raw body tests call their functions directly. Nothing here
 * runs a command or needs a data folder.
 */
#include <gtest/gtest.h>

#include <functional>

#include "main/args.hpp"
#include "shared/json.hpp"

namespace tarnwick::main {
namespace {

using webview::Bytes;
using webview::Call;
using webview::Headers;
using webview::Json;
using webview::Payload;

// The headers and the responder stay empty, since the readers are tested on the name and the
// payload and no one answers this call.
Call call_with(const char* name, Payload payload) { return Call{name, std::move(payload), {}, {}}; }

// Callers have to write T out, as in `shown<bool>`, because it cannot be deduced from a lambda
// passed as a std::function. The "error: " prefix keeps a refusal apart from a value.
template <class T>
std::string shown(const Result<T>& r, std::function<std::string(const T&)> value) {
    // `value` runs only on success, so the lambdas never have to deal with a failed result.
    return r ? value(*r) : "error: " + r.error().message;
}

// The word in front of each value ("text", "number", "bytes", "json") shows which reader produced
// it. The last return serves "any" and also takes every name not matched above it, so a new reader
// needs its own branch before that line.
std::string read_as(const char* reader, const Call& call, const char* key) {
    // Copied into a string so that == compares the characters and not two pointers.
    const std::string r = reader;
    if (r == "text") return shown<std::string>(args::text(call, key), [](auto& v) { return "text " + v; });
    // An empty optional reads "none", which is what both a missing key and null give.
    if (r == "optional_text")
        return shown<std::optional<std::string>>(args::optional_text(call, key),
                                                 [](auto& v) { return v ? "text " + *v : "none"; });
    if (r == "boolean") return shown<bool>(args::boolean(call, key), [](auto& v) { return v ? "true" : "false"; });
    if (r == "optional_boolean")
        return shown<std::optional<bool>>(args::optional_boolean(call, key),
                                          [](auto& v) { return v ? (*v ? "true" : "false") : "none"; });
    // Only the length is shown: [0,37,255] gives "bytes 3", and the values themselves are not
    // compared.
    if (r == "byte_list")
        return shown<Bytes>(args::byte_list(call, key), [](auto& v) { return "bytes " + std::to_string(v.size()); });
    if (r == "whole_number")
        return shown<std::uint32_t>(args::whole_number(call, key), [](auto& v) { return "number " + std::to_string(v); });
    return shown<Json>(args::any(call, key), [](auto& v) { return "json " + json::dump_compact(v); });
}

TEST(ArgumentReaders, ValuesAndErrorTexts) {
    struct Row {
        const char* name;
        const char* reader;
        const char* key;
        const char* args;
        std::string want;
    };
    // All rows call `save_data` with the key `day`, so every refusal starts with this text. A row
    // with another key would need its own start.
    const std::string head = "error: invalid args `day` for command `save_data`: ";
    // Null separates the readers: a required text refuses it, an optional one gives none, and
    // `any` returns it as a value though it still refuses a missing key. A whole number out of
    // range is an "invalid value" (256 for u8, or 4294967296, one more than u32 holds), while a
    // number with a fraction part is an "invalid type", even 5.0.
    const Row rows[] = {
        {"text", "text", "day", R"({"day":"2026-01-02"})", "text 2026-01-02"},
        {"missing text", "text", "day", R"({"json":"{}"})", head + "command save_data missing required key day"},
        {"null for a required text", "text", "day", R"({"day":null})", head + "invalid type: null, expected a string"},
        {"integer for a text", "text", "day", R"({"day":5})", head + "invalid type: integer `5`, expected a string"},
        {"negative integer", "text", "day", R"({"day":-5})", head + "invalid type: integer `-5`, expected a string"},
        {"float for a text", "text", "day", R"({"day":1.5})", head + "invalid type: floating point `1.5`, expected a string"},
        {"boolean for a text", "text", "day", R"({"day":true})", head + "invalid type: boolean `true`, expected a string"},
        {"list for a text", "text", "day", R"({"day":[]})", head + "invalid type: sequence, expected a string"},
        {"object for a text", "text", "day", R"({"day":{}})", head + "invalid type: map, expected a string"},
        {"payload not an object", "text", "day", R"(["day"])", head + "command save_data missing required key day"},
        {"optional text missing", "optional_text", "day", "{}", "none"},
        {"optional text null", "optional_text", "day", R"({"day":null})", "none"},
        {"optional text of wrong type", "optional_text", "day", R"({"day":false})",
         head + "invalid type: boolean `false`, expected a string"},
        {"boolean", "boolean", "day", R"({"day":false})", "false"},
        {"string for a boolean", "boolean", "day", R"({"day":"true"})",
         head + "invalid type: string \"true\", expected a boolean"},
        {"optional boolean missing", "optional_boolean", "day", "{}", "none"},
        {"byte list", "byte_list", "day", R"({"day":[0,37,255]})", "bytes 3"},
        {"byte above 255", "byte_list", "day", R"({"day":[1,256]})", head + "invalid value: integer `256`, expected u8"},
        {"negative byte", "byte_list", "day", R"({"day":[-1]})", head + "invalid value: integer `-1`, expected u8"},
        {"fraction as a byte", "byte_list", "day", R"({"day":[1.5]})", head + "invalid type: floating point `1.5`, expected u8"},
        {"text as a byte", "byte_list", "day", R"({"day":["a\"b"]})", head + "invalid type: string \"a\\\"b\", expected u8"},
        {"text for a byte list", "byte_list", "day", R"({"day":"AAEC"})",
         head + "invalid type: string \"AAEC\", expected a sequence"},
        {"whole number", "whole_number", "day", R"({"day":1440})", "number 1440"},
        {"whole number too large", "whole_number", "day", R"({"day":4294967296})",
         head + "invalid value: integer `4294967296`, expected u32"},
        {"whole number as float", "whole_number", "day", R"({"day":5.0})",
         head + "invalid type: floating point `5.0`, expected u32"},
        {"any value copied", "any", "day", R"({"day":{"b":[1,{"a":null}]}})", R"(json {"b":[1,{"a":null}]})"},
        {"any value null", "any", "day", R"({"day":null})", "json null"},
        {"any value missing", "any", "day", "{}", head + "command save_data missing required key day"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(read_as(r.reader, call_with("save_data", Payload::of_json(Json::parse(r.args))), r.key), r.want);
    }
}

// A raw body has no keys to look up, so even `optional_text`, which gives none for a missing key,
// answers with an error here.
TEST(ArgumentReaders, BytesPayloadWhereANamedArgumentIsExpected) {
    const Call call = call_with("open_mail", Payload::of_raw({1, 2}));
    for (const char* reader : {"text", "optional_text", "boolean", "byte_list", "whole_number", "any"}) {
        SCOPED_TRACE(reader);
        EXPECT_EQ(read_as(reader, call, "url"),
                  "error: invalid args `url` for command `open_mail`: command open_mail expected a value for key "
                  "url but the IPC call used a bytes payload");
    }
}

// The header is added as X-File-Name and asked for in lower case, so the lookup has to ignore
// case.
TEST(HeaderValue, Cases) {
    struct Row {
        const char* name;
        std::string value;
        std::optional<std::string> want;
    };
    // Bytes are judged as they were sent, before percent-decoding: %E2%82%AC may decode to three
    // bytes above 126, but the same kind of byte sent raw refuses the whole value. Tab is the
    // control character that passes.
    const Row rows[] = {
        {"plain", "Invoice.pdf", "Invoice.pdf"},
        {"percent-decoded", "My%20Pack%E2%82%AC.zip", "My Pack\xE2\x82\xAC.zip"},
        {"tab allowed", "a\tb", "a\tb"},
        {"byte above 126 refuses the header", "caf\xC3\xA9.zip", std::nullopt},
        {"DEL refuses the header", "a\x7F", std::nullopt},
        {"line feed refuses the header", "a\nb", std::nullopt},
        {"empty value", "", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        Headers headers;
        headers.add("X-File-Name", r.value);
        EXPECT_EQ(header_value(headers, "x-file-name"), r.want);
    }
    // A missing header gives nothing, unlike the empty one in the table, which gives an empty
    // string.
    EXPECT_EQ(header_value(Headers{}, "x-file-name"), std::nullopt);
}

TEST(ExpectRawBody, JsonIsRefused) {
    auto refused = expect_raw_body(Payload::of_json(Json::object()));
    // Stops here on an unexpected success, since the next line reads the error.
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error().message, "Expected file contents.");
    // Held in a variable so that the payload is still alive when `body` is used below.
    const Payload raw = Payload::of_raw({7, 8, 9});
    auto body = expect_raw_body(raw);
    ASSERT_TRUE(body.ok());
    EXPECT_EQ(body->size(), 3u);
}

}  // namespace
}  // namespace tarnwick::main
