// The request and answer frames and the description readers, without any model.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ai/request.hpp"

namespace tarnwick::ai {
namespace {

// Copies the text byte for byte, without a closing zero.
Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

TEST(AiRequest, BrokenFramesAreRefused) {
    struct Case {
        const char* name;
        Bytes input;
        std::string_view want;
    };
    // A length of 0xFFFFFFFF plus the 4 bytes of the length field wraps to 3 in 32 bits, which
    // would seem to fit into the 6 bytes given. The last two cases have a correct length, so their
    // refusal comes from reading the header.
    const Case cases[] = {
        {"empty input", {}, msg::no_picture},
        {"fewer than four bytes", {2, 0, 0}, msg::no_picture},
        {"header longer than the input", {10, 0, 0, 0, '{', '}'}, msg::no_picture},
        {"header length near 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, '{', '}'}, msg::no_picture},
        {"header that is not JSON", frame_request("{\"spec\":", bytes_of("pixels")), msg::header_not_json},
        {"header that is not UTF-8", frame_request("\"\xff\"", {}), msg::header_not_json},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = parse_request(c.input);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error().message, c.want);
    }
}

TEST(AiRequest, FrameRoundTripKeepsHeaderAndPixels) {
    const Bytes pixels{1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes framed = frame_request(R"({"extras":"/x","spec":{"size":1}})", pixels);
    // The frame starts with the header's length as four bytes, low byte first; this header has 33
    // characters.
    EXPECT_EQ(Bytes(framed.begin(), framed.begin() + 4), (Bytes{33, 0, 0, 0}));
    auto r = parse_request(framed);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r->header["spec"]["size"], 1);
    EXPECT_EQ(Bytes(r->pixels.begin(), r->pixels.end()), pixels);
}

TEST(AiRequest, SizeComesFromTheDescriptionWhenWhole) {
    struct Case {
        const char* spec;
        std::uint64_t want;
    };
    // 0 is a whole number and is passed on as it is, to be refused by picture_bytes. Negative,
    // fractional and quoted sizes, and a description that is no object, fall back to 1024.
    const Case cases[] = {{"{}", 1024},           {R"({"size":4})", 4},     {R"({"size":0})", 0},
                          {R"({"size":-4})", 1024}, {R"({"size":4.5})", 1024}, {R"({"size":"4"})", 1024},
                          {"[4]", 1024},          {"null", 1024}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spec);
        EXPECT_EQ(spec_size(Json::parse(c.spec)), c.want);
    }
}

// Sizes from extras.json must not wrap around when the picture's bytes are worked out.
TEST(AiRequest, PictureBytesRefuseZeroAndOverflow) {
    EXPECT_EQ(picture_bytes(4), 64u);
    EXPECT_EQ(picture_bytes(1024), 4194304u);
    // The largest size that works: (2^31 - 1)^2 * 4 = 2^64 - 2^34 + 4 still fits into 64 bits. One
    // more gives 2^62 * 4 = 2^64, which would wrap to 0 and let an empty picture pass.
    EXPECT_EQ(picture_bytes((1ull << 31) - 1), ((1ull << 31) - 1) * ((1ull << 31) - 1) * 4);
    for (std::uint64_t size : {std::uint64_t{0}, std::uint64_t{1} << 31, std::uint64_t{1} << 32,
                               std::numeric_limits<std::uint64_t>::max()}) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(picture_bytes(size).has_value());
    }
    EXPECT_EQ(wrong_picture_size(1024), "The picture for the AI model must be 1024 \u00d7 1024 pixels.");
}

TEST(AiRequest, TriplesReplaceOnlyNumbersInAnArrayOfThree) {
    const std::array<double, 3> d{0.485, 0.456, 0.406};
    struct Case {
        const char* name;
        const char* value;
        std::array<double, 3> want;
    };
    // The length is judged first: an array that does not have three entries is ignored as a whole.
    // With three entries each stands alone, so one bad entry costs only its own default.
    const Case cases[] = {
        {"three numbers", "[0.5, 1, 2]", {0.5, 1, 2}},
        {"two numbers keep all defaults", "[0.5, 1]", d},
        {"four numbers keep all defaults", "[1, 2, 3, 4]", d},
        {"a text in the middle keeps the middle default", R"([0.1, "x", 0.3])", {0.1, 0.456, 0.3}},
        {"null keeps its default", "[null, 0.2, 0.3]", {0.485, 0.2, 0.3}},
        {"not an array", "0.5", d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_ai_triple(Json::parse(c.value), d), c.want);
    }
}

TEST(AiRequest, MaskBytesFromOutputValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* name;
        float value;
        bool sigmoid;
        std::uint8_t want;
    };
    // Values are limited to 0 to 1 and multiplied by 255, so 0.5 gives 127.5 and rounds to 128.
    // NaN needs a rule of its own, as it fails each comparison with a limit and has no integer
    // value to convert to.
    const Case cases[] = {
        {"0 through the logistic function is half, rounded up", 0.0f, true, 128},
        {"large negative through the logistic function", -50.0f, true, 0},
        {"large positive through the logistic function", 50.0f, true, 255},
        {"raw negative", -1.0f, false, 0},
        {"raw above one", 2.0f, false, 255},
        {"raw half rounds away from zero", 0.5f, false, 128},
        {"raw NaN", nan, false, 0},
        {"NaN through the logistic function", nan, true, 0},
        {"raw infinity", std::numeric_limits<float>::infinity(), false, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const float values[] = {c.value};
        const Bytes answer = mask_answer(values, 1, 1, c.sigmoid);
        // Eight bytes of width and height and one of mask. Fatal when wrong, because the next line
        // reads the ninth.
        ASSERT_EQ(answer.size(), 9u);
        EXPECT_EQ(answer[8], c.want);
    }
}

TEST(AiRequest, AnswerStartsWithWidthThenHeightAndTakesTheFirstValues) {
    // The call takes height 2 before width 3, while the answer writes width first. Only 2 * 3 = 6
    // values are used; the seventh would have added another 255.
    const float values[] = {0, 1, 0, 1, 0, 1, 7};
    const Bytes answer = mask_answer(values, 2, 3, false);
    EXPECT_EQ(answer, (Bytes{3, 0, 0, 0, 2, 0, 0, 0, 0, 255, 0, 255, 0, 255}));
}

}  // namespace
}  // namespace tarnwick::ai
