/*
 * These tests pin down the text helpers: percent decoding, stamp cleaning, UTF-8 checking and
 * repair, trimming, hex and Z85 output, and the conversion of a time point to Unix seconds. The
 * larger ones loop over a table of named rows and put the row's name on the failure trace, so a
 * failure says which input broke. No state passes from one test to another, so their order is
 * free. Non-ASCII text is spelled as byte escapes, which keeps the inputs independent of the
 * source file's encoding.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "shared/clock.hpp"
#include "shared/text.hpp"

namespace tarnwick::text {
namespace {

// Fits helpers that turn one string into one string; the UTF-8 test needs a validity flag as well
// and brings its own row type.
struct Case {
    const char* name;
    std::string in;
    std::string want;
};

TEST(PercentDecode, Cases) {
    // In "%%41" the first percent is followed by "%4", not two hex digits, so it stays and %41
    // then gives A. "%2541" must stop at "%41"; a second pass would make it "A". The literal
    // before "b" is split because a hex escape swallows following hex digits.
    const Case cases[] = {
        {"escape gives its byte", "%41", "A"},
        {"lower-case hex digits", "%2f%2F", "//"},
        {"euro sign from three escapes", "%E2%82%AC", "\xE2\x82\xAC"},
        {"percent with one character left stays", "ab%4", "ab%4"},
        {"percent at the end stays", "100%", "100%"},
        {"percent with two non-hex characters stays", "%zz%", "%zz%"},
        {"percent with one non-hex of two stays", "%4g", "%4g"},
        {"plus is no space", "a+b", "a+b"},
        {"decoding goes on after a kept percent", "%%41", "%A"},
        {"an escape is decoded once", "%2541", "%41"},
        {"invalid UTF-8 becomes the replacement character", "a%FFb", "a\xEF\xBF\xBD" "b"},
        {"a cut sequence becomes one replacement character", "%E2%82", "\xEF\xBF\xBD"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(percent_decode(c.in), c.want);
    }
}

TEST(CleanStamp, Cases) {
    // Ten dashes and thirteen digits make 23 characters, so the cut at 20 leaves the dashes and
    // 1234567890.
    const Case cases[] = {
        {"well-formed stamp unchanged", "2026-09-28-1430", "2026-09-28-1430"},
        {"slashes, blanks and a colon dropped", "2026/09/28 14:30", "202609281430"},
        {"30 digits cut to the first 20", "123456789012345678901234567890", "12345678901234567890"},
        {"dashes count toward the 20", "----------1234567890123", "----------1234567890"},
        {"letters only give nothing", "today", ""},
        {"non-ASCII digits are not digits", "\xD9\xA1\xD9\xA2", ""},
        {"path pieces cannot pass", "../../etc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clean_stamp(c.in), c.want);
    }
}

TEST(DigitsAndDashes, HasNoLengthLimitUnlessGivenOne) {
    const std::string long_day(50, '7');
    EXPECT_EQ(digits_and_dashes(long_day + "x"), long_day);
    EXPECT_EQ(digits_and_dashes("2026/09/28"), "20260928");
    // The date fills the limit of ten exactly, so the dash after it and the late 99 are cut.
    EXPECT_EQ(digits_and_dashes("2026-10-03-and-more-99", 10), "2026-10-03");
}

TEST(Utf8, ValidityAndRepair) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Row {
        const char* name;
        std::string in;
        bool valid;
        std::string repaired;
    };
    // E0 must be followed by A0 to BF, so in E0 80 AF no two bytes belong together and each
    // becomes its own U+FFFD. F0 9F 98 is a correct beginning of a character and becomes one.
    const Row rows[] = {
        {"ASCII", "abc", true, "abc"},
        {"two, three and four byte characters", "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80", true,
         "\xC3\xA4\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"lone continuation byte", "a\x80" "b", false, "a" + fffd + "b"},
        {"overlong slash", "\xC0\xAF", false, fffd + fffd},
        {"overlong three-byte form", "\xE0\x80\xAF", false, fffd + fffd + fffd},
        {"surrogate half", "\xED\xA0\x80", false, fffd + fffd + fffd},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, fffd + fffd + fffd + fffd},
        {"cut four-byte sequence is one maximal subpart", "\xF0\x9F\x98" "a", false, fffd + "a"},
        {"lead byte at the end", "a\xE2", false, "a" + fffd},
        {"byte FF", "\xFF", false, fffd},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_valid_utf8(r.in), r.valid);
        EXPECT_EQ(to_valid_utf8(r.in), r.repaired);
        EXPECT_TRUE(is_valid_utf8(to_valid_utf8(r.in)));
    }
}

TEST(TrimUnicodeSpace, Cases) {
    // U+200B lacks Unicode's White_Space property, so it stays.
    const Case cases[] = {
        {"ASCII blanks and line ends", " \t\r\n x y \n", "x y"},
        {"no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80path\xE2\x80\xA8", "path"},
        {"next line U+0085", "\xC2\x85" "a\xC2\x85", "a"},
        {"zero-width space is not white space", "\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},
        {"only spaces", " \xE2\x80\x83 ", ""},
        {"inner spaces stay", "a \n b", "a \n b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(std::string(trim_unicode_space(c.in)), c.want);
    }
}

TEST(HexAndZ85, KnownAnswers) {
    const std::array<std::uint8_t, 4> dead{0xDE, 0xAD, 0x00, 0x0F};
    EXPECT_EQ(hex_lower(dead), "dead000f");
    // The test vector of ZeroMQ RFC 32, which defines Z85.
    const std::array<std::uint8_t, 8> hello{0x86, 0x4F, 0xD2, 0x6F, 0xB5, 0x59, 0xF7, 0x5B};
    EXPECT_EQ(z85_encode(hello), "HelloWorld");
    const std::array<std::uint8_t, 16> key{};
    EXPECT_EQ(z85_encode(key), "00000000000000000000");
    // The four bytes make 4294967295, in base 85 the digits 82, 23, 54, 12, 0, which are %, n, S,
    // c and 0 in the Z85 alphabet.
    const std::array<std::uint8_t, 4> ones{0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(z85_encode(ones), "%nSc0");
}

TEST(UnixSeconds, BeforeAndAfter1970) {
    using namespace std::chrono;
    const system_clock::time_point epoch{};
    // Times before 1970 give 0 instead of wrapping round to a huge unsigned number.
    EXPECT_EQ(unix_seconds(epoch - seconds(1)), 0u);
    EXPECT_EQ(unix_seconds(epoch - milliseconds(1)), 0u);
    EXPECT_EQ(unix_seconds(epoch + milliseconds(1999)), 1u);
    EXPECT_EQ(unix_seconds(epoch + seconds(1'790'000'000)), 1'790'000'000u);
}

}  // namespace
}  // namespace tarnwick::text
