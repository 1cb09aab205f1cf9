/*
 * Pins the exact text that JSON values are written as and the fallbacks of the lenient readers.
 * canonical_json must give equal text for equal content, so its cases compare whole strings byte
 * by byte; the readers must answer with an empty value where the key or type does not fit.
 */
#include <gtest/gtest.h>

#include "shared/json.hpp"

namespace tarnwick::json {
namespace {

TEST(CanonicalJson, Cases) {
    struct Row {
        const char* name;
        const char* in;
        const char* want;
    };
    // Keys sort by their UTF-8 bytes: "B" (0x42) comes before "a" (0x61), and "é" starts with
    // 0xC3, so it follows "z" (0x7A). Arrays keep their order.
    const Row rows[] = {
        {"keys sorted, no spaces", R"({"b": 1, "a": [true, null, "x"]})", R"({"a":[true,null,"x"],"b":1})"},
        {"byte-wise order puts capitals first", R"({"b":1,"B":2,"a":3})", R"({"B":2,"a":3,"b":1})"},
        {"non-ASCII keys after ASCII", R"({"é":1,"z":2})", "{\"z\":2,\"\xC3\xA9\":1}"},
        {"nested objects sorted too", R"({"o":{"y":1,"x":[{"d":1,"c":2}]}})", R"({"o":{"x":[{"c":2,"d":1}],"y":1}})"},
        {"1 and 1.0 stay different", R"([1, 1.0, -3, 0.1, 1e300])", R"([1,1.0,-3,0.1,1e+300])"},
        {"quote, backslash and controls escaped", R"(["q\"b\\n\n\t\u0001\u001f"])", R"(["q\"b\\n\n\t\u0001\u001f"])"},
        {"slash and non-ASCII written as themselves", R"(["a/b\u00e4\u20ac"])", "[\"a/b\xC3\xA4\xE2\x82\xAC\"]"},
        {"DEL is not escaped", "[\"\x7F\"]", "[\"\x7F\"]"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(canonical_json(Json::parse(r.in)), r.want);
    }
}

TEST(CanonicalJson, SameTextWhateverTheKeyOrderOrSpacing) {
    const auto a = Json::parse(R"({"x": {"k": [1, 2]}, "a": "t"})");
    const auto b = Json::parse("{\n  \"a\":\"t\",\"x\":{ \"k\" :[1,2] }\n}");
    EXPECT_EQ(canonical_json(a), canonical_json(b));
    // Canonical text parsed and written again must not change.
    EXPECT_EQ(canonical_json(Json::parse(canonical_json(a))), canonical_json(a));
}

// A stored string with invalid UTF-8 made dump() throw, which ended the process.
TEST(Dump, InvalidUtf8IsReplacedNotThrown) {
    // The literal is split because a hex escape takes in every hex digit that follows, and "c" is
    // one. The byte 0xFF never occurs in valid UTF-8 and comes out as U+FFFD, the bytes EF BF BD.
    Json value = {{"name", std::string("ab\xFF" "c")}};
    EXPECT_EQ(dump_compact(value), "{\"name\":\"ab\xEF\xBF\xBD" "c\"}");
    // With a single key there is nothing to sort, so the two forms must agree.
    EXPECT_EQ(canonical_json(value), dump_compact(value));
    EXPECT_EQ(dump_indented(value, 2), "{\n  \"name\": \"ab\xEF\xBF\xBD" "c\"\n}");
}

TEST(JsonGet, TolerantReaders) {
    const auto obj = Json::parse(R"({"name": "Ann", "n": 5, "list": [1, "x", null], "text": "t"})");
    struct Row {
        const char* name;
        Json value;
        const char* key;
        std::string str;
        std::size_t arr_size;
    };
    // Each row puts the same key to both readers, so a value of one type must read as empty for
    // the other: "list" gives no text but 3 elements, "text" gives "t" but none.
    const Row rows[] = {
        {"string key", obj, "name", "Ann", 0},
        {"number reads as empty text", obj, "n", "", 0},
        {"missing key", obj, "nope", "", 0},
        {"array elements of any type", obj, "list", "", 3},
        {"string is no array", obj, "text", "t", 0},
        {"not an object", Json::parse(R"(["name"])"), "name", "", 0},
        {"null", Json(), "name", "", 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(json_get_str(r.value, r.key), r.str);
        EXPECT_EQ(json_get_arr(r.value, r.key).size(), r.arr_size);
    }
}

}  // namespace
}  // namespace tarnwick::json
