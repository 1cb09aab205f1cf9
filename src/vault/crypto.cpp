#include "vault/crypto.hpp"

#include <sodium.h>

#include <mutex>

namespace tarnwick::vault {

namespace {

void ensure_sodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) broken_invariant("libsodium could not be initialised");
    });
}

}  // namespace

void random_bytes(std::span<std::uint8_t> out) {
    ensure_sodium();
    randombytes_buf(out.data(), out.size());
}

std::string sha256_hex(std::span<const std::uint8_t> bytes) {
    ensure_sodium();
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, bytes.data(), bytes.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return std::string(hex, crypto_hash_sha256_BYTES * 2);
}

std::string sha256_hex(std::string_view bytes) {
    return sha256_hex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

bool equal_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    ensure_sodium();
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void memzero(std::span<std::uint8_t> secret) { sodium_memzero(secret.data(), secret.size()); }

std::string base64_encode(std::span<const std::uint8_t> bytes) {
    ensure_sodium();
    const std::size_t room = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    std::string out(room, '\0');
    sodium_bin2base64(out.data(), room, bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    out.resize(room - 1);   // the terminating NUL
    return out;
}

Result<Bytes> vault_base64_decode(std::string_view text) {
    ensure_sodium();
    Bytes out(text.size() / 4 * 3 + 3);
    std::size_t length = 0;
    // The end pointer must be NULL: with one, libsodium stops at the first bad character and
    // reports success ("-_==" would decode to zero bytes).
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return fail(std::string(msg::bad_base64));
    out.resize(length);
    return out;
}

}  // namespace tarnwick::vault
