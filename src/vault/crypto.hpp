// The cryptographic primitives the vault is built from, as plain functions over bytes. This is
// the one place that includes libsodium (and libargon2, for key-derivation settings libsodium
// cannot honour); everything else sees only these names and the SecretBytes type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::vault {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

namespace msg {
inline constexpr std::string_view bad_base64 = "The vault is damaged (bad base64).";
}

inline constexpr std::size_t key_bytes = 32;         // data keys, seeds, X25519 secrets, public keys
inline constexpr std::size_t nonce_bytes = 24;       // XChaCha20-Poly1305
inline constexpr std::size_t tag_bytes = 16;         // Poly1305
inline constexpr std::size_t signature_bytes = 64;   // Ed25519
inline constexpr std::size_t box_overhead_bytes = 48;   // sealed box: ephemeral key and tag

inline ByteView as_view(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

/// Bytes that must not outlive their use: overwritten with zeros when destroyed, moved from or
/// assigned over. Move-only, so no stray copy is left behind; the size is fixed at creation.
class SecretBytes {
public:
    SecretBytes() = default;
    /// `size` zero bytes, to be filled in place.
    explicit SecretBytes(std::size_t size);
    /// A copy of `bytes` (the caller wipes its own copy).
    static SecretBytes copy_of(ByteView bytes);
    /// Takes the content of `bytes` and wipes the vector it came from.
    static SecretBytes take(Bytes& bytes);
    /// Fresh random bytes from the operating system.
    static SecretBytes random(std::size_t size);

    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    ~SecretBytes();

    std::uint8_t* data() { return bytes_.data(); }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    ByteView view() const { return bytes_; }
    std::span<std::uint8_t> span() { return bytes_; }
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }

    /// Zeros and empties.
    void wipe();

private:
    std::vector<std::uint8_t> bytes_;
};

/// Overwrites a text that held a secret (a password, a recovery key) with zeros, then empties it.
void wipe_text(std::string& text);

/// Fills `out` from the operating system's random source. Never fails (a source that cannot be
/// used is a broken invariant).
void random_bytes(std::span<std::uint8_t> out);

/// SHA-256 of the bytes as 64 lower-case hex digits.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);

/// True when both are the same length and equal; the time taken depends on the length only.
bool equal_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b);

/// Overwrites `secret` with zeros in a way the compiler may not remove.
void memzero(std::span<std::uint8_t> secret);

/// Standard alphabet with "=" padding.
std::string base64_encode(std::span<const std::uint8_t> bytes);
/// The same, into memory that is wiped after use (for keys written into a keyring).
SecretBytes base64_encode_secret(ByteView bytes);

/// Decodes standard padded base64 only: any character outside the alphabet (white space
/// included), a missing or extra "=", or non-zero bits after the last byte give
/// "The vault is damaged (bad base64).".
Result<Bytes> vault_base64_decode(std::string_view text);
/// The same, for base64 that carries a secret.
Result<SecretBytes> vault_base64_decode_secret(std::string_view text);

// --- XChaCha20-Poly1305 (IETF), 32-byte key, 24-byte nonce, 16-byte tag --------------------

/// Ciphertext followed by the tag, written into `out` (plain.size() + tag_bytes).
void xchacha_encrypt(const SecretBytes& key, ByteView nonce, ByteView associated, ByteView plain,
                     std::span<std::uint8_t> out);
/// Plaintext of ciphertext ‖ tag into `out` (size - tag_bytes); false when the tag does not
/// match, and then `out` holds zeros.
bool xchacha_decrypt(const SecretBytes& key, ByteView nonce, ByteView associated, ByteView cipher_and_tag,
                     std::span<std::uint8_t> out);

// --- Ed25519 ------------------------------------------------------------------------------

/// An Ed25519 key kept as its 32-byte seed, with its public key.
struct SigningKey {
    SecretBytes seed;
    Bytes public_key;
};

/// The key whose seed is `seed` (32 bytes; anything else is a programmer error).
SigningKey signing_key_from_seed(ByteView seed);
SigningKey new_signing_key();

/// The 64-byte signature of `message`.
Bytes sign_detached(const SigningKey& key, ByteView message);
/// True when `signature` is a valid signature of `message` by `public_key`; any length other
/// than 32 and 64 is simply false.
bool verify_detached(ByteView public_key, ByteView signature, ByteView message);
/// True when the 32 bytes are a canonical encoding of a point of the main subgroup (a key that
/// can verify anything).
bool is_valid_ed25519_point(ByteView public_key);

// --- X25519 and sealed boxes ---------------------------------------------------------------

/// An X25519 key pair: 32 secret bytes (clamped when used) and the public key made from them.
struct BoxKeyPair {
    SecretBytes secret;
    Bytes public_key;
};

BoxKeyPair box_key_pair_from_secret(ByteView secret);
BoxKeyPair new_box_key_pair();

/// The anonymous sealed box of `content` to `recipient` (32 bytes): ephemeral public key ‖ tag ‖
/// ciphertext; the ephemeral secret is wiped by the library.
Bytes box_seal(ByteView recipient, ByteView content);
/// The content, or nothing when the box is shorter than its overhead or does not open.
std::optional<SecretBytes> box_open(const BoxKeyPair& keys, ByteView box);

// --- Argon2id version 1.3 ------------------------------------------------------------------

struct Argon2Settings {
    std::uint64_t memory_kib = 0;
    std::uint64_t passes = 0;
    std::uint64_t lanes = 0;
};

/// The 32-byte Argon2id (version 0x13) key of `password` and `salt`, without secret or
/// associated data. Settings the algorithm refuses give its own description as a sentence
/// ("Memory cost is too small.", "Time cost is too small.", "Too few lanes.",
/// "Too many lanes.", "Salt is too short.", ...), so every backend reports alike.
Result<SecretBytes> argon2id_derive(std::string_view password, ByteView salt, const Argon2Settings& settings);

}  // namespace tarnwick::vault
