/*
 * Pins the vault's cryptographic helpers to fixed answers, to each other and to the exact
 * sentences they refuse with. Hashing, base64 and argon2id are compared with known values, and
 * base64 also runs on pseudo-random data from fixed seeds, so a failure can be repeated from the
 * seed and the length or round it prints. Two base64 decoders get the same edited texts and must
 * reach the same verdict. Other tests look at memory that held a secret after it was handed over
 * or wiped, and at which Ed25519 public keys are accepted.
 */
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
    // 56 bytes is the first length whose padding no longer fits in one 64-byte block: 56 + 1
    // marker byte + 8 length bytes make 65, so this message needs two blocks.
    EXPECT_EQ(sha256_hex(std::string_view("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(Base64, RoundTripOfEveryShortLength) {
    std::mt19937 random(7);
    // Lengths 0 to 64 meet each remainder of division by 3, so texts with no pad, one pad and two
    // pads occur, and n = 0 covers the empty text.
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
    // The bits 11111011 11111111 split into 62, 63 and 60 (the last four bits and two zero bits),
    // which gives +, / and 8. This covers the two characters that the URL-safe alphabet replaces.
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
    // In Zm9vYh== the h is 33, binary 100001: its top two bits finish the letter b and its low
    // four must be zero, or Zm9vYg== and Zm9vYh== would both stand for the same bytes. The NUL row
    // passes its length, 9, because a plain C string would end after Zm9v.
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

// Public bytes use a fast codec, secrets libsodium's constant-time one: both must read and write
// exactly the same texts.
TEST(Base64, FastAndConstantTimeCodecsAgree) {
    std::mt19937 random(11);
    for (int round = 0; round < 2000; ++round) {
        // Lengths run from 0 to 69. An empty text is possible, which is why the edits below check
        // for emptiness before they take a remainder by the size.
        Bytes data(random() % 70);
        for (auto& b : data) b = static_cast<std::uint8_t>(random());
        const std::string text = base64_encode(data);
        ASSERT_EQ(std::string(base64_encode_secret(data).text()), text) << "seed 11 round " << round;
        // A few characters changed to anything, the same verdict from both decoders.
        std::string edited = text;
        // sizeof counts the closing NUL, so one is taken off when drawing. The pool mixes valid
        // characters, the pad, the URL-safe pair and white space, so an edited text may be still
        // valid or newly broken.
        const char pool[] = "AZaz09+/=-_ \n*";
        for (int k = 0; k < 2 && !edited.empty(); ++k) edited[random() % edited.size()] = pool[random() % (sizeof pool - 1)];
        if (random() % 4 == 0 && !edited.empty()) edited.pop_back();
        auto fast = vault_base64_decode(edited);
        auto sodium = vault_base64_decode_secret(edited);
        ASSERT_EQ(fast.ok(), sodium.ok()) << "seed 11 round " << round << ": " << edited;
        // The verdicts are known to agree at this point, so when the fast decoder accepted the
        // text, `sodium` holds a value too and can be dereferenced.
        if (fast) {
            ASSERT_EQ(Bytes(sodium->view().begin(), sodium->view().end()), *fast) << edited;
        }
    }
}

TEST(EqualConstantTime, Cases) {
    const Bytes a{1, 2, 3}, b{1, 2, 3}, c{1, 2, 4}, shorter{1, 2};
    EXPECT_TRUE(equal_constant_time(a, b));
    EXPECT_FALSE(equal_constant_time(a, c));
    // Different lengths are an ordinary "not equal", not a precondition the caller has to check
    // first.
    EXPECT_FALSE(equal_constant_time(a, shorter));
    EXPECT_TRUE(equal_constant_time(Bytes{}, Bytes{}));
}

TEST(Secrets, MemzeroAndRandomBytes) {
    Bytes secret(32, 0xAB);
    memzero(secret);
    EXPECT_EQ(secret, Bytes(32, 0));
    // Both arrays start as equal zeros, so a fill that did nothing would fail the comparison
    // below.
    std::array<std::uint8_t, 32> x{}, y{};
    random_bytes(x);
    random_bytes(y);
    EXPECT_NE(x, y);
}

// The reference implementation's published answer for argon2id, t 2, m 64 MiB, p 1, with an
// 8-byte salt (which only the reference path accepts).
TEST(Argon2id, ReferenceVector) {
    // The settings are in the order memory in KiB, passes, lanes.
    auto key = argon2id_derive("password", as_view("somesalt"), {65536, 2, 1});
    ASSERT_TRUE(key);
    EXPECT_EQ(base64_encode(key->view()), base64_encode(Bytes{
        0x09, 0x31, 0x61, 0x15, 0xd5, 0xcf, 0x24, 0xed, 0x5a, 0x15, 0xa3, 0x1a, 0x3b, 0xa3, 0x26, 0xe5,
        0xcf, 0x32, 0xed, 0xc2, 0x47, 0x02, 0x98, 0x7c, 0x02, 0xb6, 0x56, 0x6f, 0x61, 0x91, 0x3c, 0xf7}));
}

TEST(Argon2id, RefusedSettings) {
    struct Row {
        const char* name;
        std::size_t salt_bytes;
        Argon2Settings settings;
        const char* want;
    };
    // Each lane needs 8 KiB: two lanes need 16, so 15 is refused, while the call after the loop
    // passes with exactly 16 and the shortest salt, 8 bytes. A value of 2^32 would turn into 0 if
    // cut to 32 bits. The row with 2^24 lanes also asks for more than 2 GiB, so it pins that the
    // lane complaint comes before that limit.
    const Row rows[] = {
        {"memory below 8 KiB", 16, {7, 1, 1}, "Memory cost is too small."},
        {"memory below 8 per lane", 16, {15, 1, 2}, "Memory cost is too small."},
        {"memory past 32 bits", 16, {1ull << 32, 1, 1}, "Memory cost is too large."},
        {"no pass", 16, {8, 0, 1}, "Time cost is too small."},
        {"passes past 32 bits", 16, {8, 1ull << 32, 1}, "Time cost is too large."},
        // An edited vault.json must not be able to exhaust memory or hold a sign-in for hours.
        {"memory past 2 GiB", 16, {(2ull << 20) + 1, 1, 1}, "Memory cost is too large."},
        {"65 passes", 16, {8, 65, 1}, "Time cost is too large."},
        {"no lane", 16, {8, 1, 0}, "Too few lanes."},
        {"2^24 lanes", 16, {1ull << 30, 1, 1ull << 24}, "Too many lanes."},
        {"salt of 7 bytes", 7, {8, 1, 1}, "Salt is too short."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        auto key = argon2id_derive("pw", Bytes(r.salt_bytes, 1), r.settings);
        ASSERT_FALSE(key);
        EXPECT_EQ(key.error().message, r.want);
    }
    EXPECT_TRUE(argon2id_derive("pw", Bytes(8, 1), {16, 1, 2}));
}

// Secrets leave no copy behind where this code can still see the memory.
TEST(Secrets, WipedWhereTheyLived) {
    Bytes source{1, 2, 3, 4};
    const std::uint8_t* old = source.data();
    SecretBytes taken = SecretBytes::take(source);
    EXPECT_EQ(taken.size(), 4u);
    EXPECT_TRUE(source.empty());
    EXPECT_EQ(old[0] | old[1] | old[2] | old[3], 0);   // `source` keeps its buffer after clear()

    std::string password = "a long password that is not in the small buffer";
    // Pointer and length are noted before the wipe, because the emptied string no longer reports
    // how many characters to look at.
    const char* chars = password.data();
    const std::size_t length = password.size();
    wipe_text(password);
    EXPECT_TRUE(password.empty());
    EXPECT_EQ(std::string(chars, length), std::string(length, '\0'));

    SecretBytes moved_from = SecretBytes::copy_of(Bytes(32, 7));
    SecretBytes moved_to = std::move(moved_from);
    // A moved-from SecretBytes must be empty, so that the secret has one holder after the move.
    EXPECT_TRUE(moved_from.empty());
    EXPECT_EQ(moved_to.view()[31], 7);
}

TEST(Signatures, ValidPointsOnly) {
    const SigningKey key = new_signing_key();
    EXPECT_TRUE(is_valid_ed25519_point(key.public_key));
    // The seed alone must give back the same public key, so a stored seed is enough to restore the
    // pair.
    EXPECT_EQ(signing_key_from_seed(key.seed.view()).public_key, key.public_key);
    const Bytes signature = sign_detached(key, as_view("m"));
    EXPECT_TRUE(verify_detached(key.public_key, signature, as_view("m")));
    EXPECT_FALSE(verify_detached(key.public_key, signature, as_view("n")));
    Bytes small_order(32, 0);
    small_order[0] = 1;   // the neutral element: every signature would verify under it
    EXPECT_FALSE(is_valid_ed25519_point(small_order));
    // A key of the wrong length is answered with false as well, like a bad point.
    EXPECT_FALSE(is_valid_ed25519_point(Bytes(31, 1)));
}

}  // namespace
}  // namespace tarnwick::vault
