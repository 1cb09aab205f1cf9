#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>

#include "vault/crypto.hpp"

namespace tarnwick::vault {
namespace {

TEST(Sha256Hex, KnownAnswers) {
    // FIPS 180-4 examples.
    EXPECT_EQ(sha256_hex(std::string_view("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha256_hex(std::string_view("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha256_hex(std::string_view("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Base64, RoundTripOfEveryShortLength) {
    std::mt19937 random(7);
    for (std::size_t n = 0; n <= 64; ++n) {
        Bytes data(n);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        SCOPED_TRACE("length " + std::to_string(n) + " seed 7");
        const std::string text = base64_encode(data);
        EXPECT_EQ(text.size() % 4, 0u);
        auto back = vault_base64_decode(text);
        ASSERT_TRUE(back.ok());
        EXPECT_EQ(*back, data);
    }
}

TEST(Base64, KnownAnswers) {
    EXPECT_EQ(base64_encode(Bytes{'f', 'o', 'o', 'b'}), "Zm9vYg==");
    EXPECT_EQ(base64_encode(Bytes{0xFB, 0xFF}), "+/8=");
    auto decoded = vault_base64_decode("+/8=");
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, (Bytes{0xFB, 0xFF}));
}

TEST(Base64, BadInputsAreRefused) {
    struct Row {
        const char* name;
        std::string in;
    };
    const Row rows[] = {
        {"URL-safe alphabet (decoded to nothing with an end pointer)", "-_=="},
        {"missing padding", "Zm9vYg"},
        {"one pad of two", "Zm9vYg="},
        {"extra padding", "Zm9vYg==="},
        {"padding only", "===="},
        {"non-zero bits after the last byte", "Zm9vYh=="},
        {"inner white space", "Zm9v Yg=="},
        {"trailing line end", "Zm9vYg==\n"},
        {"data after the padding", "Zm8=Zm8="},
        {"character outside the alphabet", "Zm9*"},
        {"NUL byte", std::string("Zm9v\0Yg==", 9)},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto decoded = vault_base64_decode(r.in);
        ASSERT_FALSE(decoded.ok());
        EXPECT_EQ(decoded.error().message, "The vault is damaged (bad base64).");
    }
}

TEST(EqualConstantTime, Cases) {
    const Bytes a{1, 2, 3}, b{1, 2, 3}, c{1, 2, 4}, shorter{1, 2};
    EXPECT_TRUE(equal_constant_time(a, b));
    EXPECT_FALSE(equal_constant_time(a, c));
    EXPECT_FALSE(equal_constant_time(a, shorter));
    EXPECT_TRUE(equal_constant_time(Bytes{}, Bytes{}));
}

TEST(Secrets, MemzeroAndRandomBytes) {
    Bytes secret(32, 0xAB);
    memzero(secret);
    EXPECT_EQ(secret, Bytes(32, 0));
    std::array<std::uint8_t, 32> x{}, y{};
    random_bytes(x);
    random_bytes(y);
    EXPECT_NE(x, y);
}

}  // namespace
}  // namespace tarnwick::vault
