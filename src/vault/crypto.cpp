#include "vault/crypto.hpp"

#include <argon2.h>
#include <sodium.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>

namespace tarnwick::vault {

static_assert(key_bytes == crypto_aead_xchacha20poly1305_ietf_KEYBYTES);
static_assert(nonce_bytes == crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
static_assert(tag_bytes == crypto_aead_xchacha20poly1305_ietf_ABYTES);
static_assert(signature_bytes == crypto_sign_BYTES);
static_assert(key_bytes == crypto_sign_SEEDBYTES && key_bytes == crypto_sign_PUBLICKEYBYTES);
static_assert(key_bytes == crypto_box_SECRETKEYBYTES && key_bytes == crypto_box_PUBLICKEYBYTES);
static_assert(box_overhead_bytes == crypto_box_SEALBYTES);

namespace {

void ensure_sodium() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (sodium_init() < 0) broken_invariant("libsodium could not be initialised");
    });
}

void require_size(ByteView bytes, std::size_t size, const char* what) {
    if (bytes.size() != size) broken_invariant(what);
}

}  // namespace

// --- SecretBytes -----------------------------------------------------------------------------

SecretBytes::SecretBytes(std::size_t size) : bytes_(size, 0) {}

SecretBytes SecretBytes::copy_of(ByteView bytes) {
    SecretBytes out(bytes.size());
    std::copy(bytes.begin(), bytes.end(), out.bytes_.begin());
    return out;
}

SecretBytes SecretBytes::take(Bytes& bytes) {
    SecretBytes out = copy_of(bytes);
    memzero(bytes);
    bytes.clear();
    return out;
}

SecretBytes SecretBytes::random(std::size_t size) {
    SecretBytes out(size);
    random_bytes(out.span());
    return out;
}

// A moved vector hands its buffer over whole, so the source keeps no copy to wipe.
SecretBytes::SecretBytes(SecretBytes&& other) noexcept : bytes_(std::move(other.bytes_)) { other.bytes_.clear(); }

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept {
    if (this != &other) {
        wipe();
        bytes_ = std::move(other.bytes_);
        other.bytes_.clear();
    }
    return *this;
}

SecretBytes::~SecretBytes() { wipe(); }

void SecretBytes::wipe() {
    if (!bytes_.empty()) sodium_memzero(bytes_.data(), bytes_.size());
    bytes_.clear();
}

void wipe_text(std::string& text) {
    // The whole capacity: a text that shrank may keep older characters beyond its size.
    text.resize(text.capacity());
    if (!text.empty()) sodium_memzero(text.data(), text.size());
    text.clear();
}

// --- Randomness, hashes, comparison, base64 ----------------------------------------------------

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

std::string sha256_hex(std::string_view bytes) { return sha256_hex(as_view(bytes)); }

bool equal_constant_time(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
    ensure_sodium();
    if (a.size() != b.size()) return false;
    if (a.empty()) return true;
    return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

void memzero(std::span<std::uint8_t> secret) { sodium_memzero(secret.data(), secret.size()); }

namespace {

constexpr char base64_alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The value of each base64 character, 64 for anything else.
constexpr std::array<std::uint8_t, 256> base64_values = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(64);
    for (std::uint8_t i = 0; i < 64; ++i) values[static_cast<unsigned char>(base64_alphabet[i])] = i;
    return values;
}();

}  // namespace

// Public bytes only (ciphertexts, signatures, public keys, salts): table lookups whose timing
// depends on the data. Secrets go through libsodium's constant-time codec instead.
std::string base64_encode(std::span<const std::uint8_t> bytes) {
    std::string out((bytes.size() + 2) / 3 * 4, '=');
    std::size_t i = 0, o = 0;
    for (; i + 3 <= bytes.size(); i += 3, o += 4) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (std::uint32_t{bytes[i + 1]} << 8) | bytes[i + 2];
        out[o] = base64_alphabet[v >> 18];
        out[o + 1] = base64_alphabet[(v >> 12) & 63];
        out[o + 2] = base64_alphabet[(v >> 6) & 63];
        out[o + 3] = base64_alphabet[v & 63];
    }
    if (const std::size_t rest = bytes.size() - i; rest > 0) {
        const std::uint32_t v = (std::uint32_t{bytes[i]} << 16) | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        out[o] = base64_alphabet[v >> 18];
        out[o + 1] = base64_alphabet[(v >> 12) & 63];
        if (rest == 2) out[o + 2] = base64_alphabet[(v >> 6) & 63];
    }
    return out;
}

SecretBytes base64_encode_secret(ByteView bytes) {
    ensure_sodium();
    const std::size_t room = sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    SecretBytes text(room);
    sodium_bin2base64(reinterpret_cast<char*>(text.data()), room, bytes.data(), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    SecretBytes out = SecretBytes::copy_of(text.view().first(room - 1));
    return out;
}

namespace {

// Decodes into `out`, sized generously; returns the decoded length or nothing.
std::optional<std::size_t> decode_base64_into(std::string_view text, std::span<std::uint8_t> out) {
    ensure_sodium();
    std::size_t length = 0;
    // The end pointer must be NULL: with one, libsodium stops at the first bad character and
    // reports success ("-_==" would decode to zero bytes).
    if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        return std::nullopt;
    return length;
}

std::size_t decoded_room(std::string_view text) { return text.size() / 4 * 3 + 3; }

}  // namespace

namespace {

// Strict padded base64 of public bytes: whole groups of four, "=" only as the last one or two
// characters, and no bits set after the last byte (so every byte string has one text).
std::optional<Bytes> decode_public_base64(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out(text.size() / 4 * 3 - pad);
    std::size_t o = 0;
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        std::uint32_t v = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + k]);
            if (last && k >= 4 - pad) {
                v <<= 6;
                continue;
            }
            const std::uint8_t value = base64_values[c];
            if (value == 64) return std::nullopt;
            v = (v << 6) | value;
        }
        if (last && pad == 2 && (v & 0xFFFF) != 0) return std::nullopt;
        if (last && pad == 1 && (v & 0xFF) != 0) return std::nullopt;
        const std::size_t take = last ? 3 - pad : 3;
        if (take > 0) out[o++] = static_cast<std::uint8_t>(v >> 16);
        if (take > 1) out[o++] = static_cast<std::uint8_t>(v >> 8);
        if (take > 2) out[o++] = static_cast<std::uint8_t>(v);
    }
    return out;
}

}  // namespace

Result<Bytes> vault_base64_decode(std::string_view text) {
    auto out = decode_public_base64(text);
    if (!out) return fail(std::string(msg::bad_base64));
    return std::move(*out);
}

Result<SecretBytes> vault_base64_decode_secret(std::string_view text) {
    // libsodium 1.0.18 reads some bytes from 0x80 up as letters of the alphabet, so a second
    // spelling of a key would pass. Refused here without a branch or a table per character, to
    // keep the decoding of secrets constant-time.
    unsigned char high_bits = 0;
    for (char c : text) high_bits |= static_cast<unsigned char>(c);
    if (high_bits & 0x80) return fail(std::string(msg::bad_base64));
    SecretBytes room(decoded_room(text));
    const auto length = decode_base64_into(text, room.span());
    if (!length) return fail(std::string(msg::bad_base64));
    return SecretBytes::copy_of(room.view().first(*length));
}

// --- XChaCha20-Poly1305 --------------------------------------------------------------------------

void xchacha_encrypt(const SecretBytes& key, ByteView nonce, ByteView associated, ByteView plain,
                     std::span<std::uint8_t> out) {
    ensure_sodium();
    require_size(key.view(), key_bytes, "an encryption key must be 32 bytes");
    require_size(nonce, nonce_bytes, "a nonce must be 24 bytes");
    require_size(out, plain.size() + tag_bytes, "room for ciphertext and tag");
    unsigned long long written = 0;
    crypto_aead_xchacha20poly1305_ietf_encrypt(out.data(), &written, plain.data(), plain.size(),
                                               associated.data(), associated.size(), nullptr, nonce.data(),
                                               key.data());
}

bool xchacha_decrypt(const SecretBytes& key, ByteView nonce, ByteView associated, ByteView cipher_and_tag,
                     std::span<std::uint8_t> out) {
    ensure_sodium();
    require_size(key.view(), key_bytes, "an encryption key must be 32 bytes");
    require_size(nonce, nonce_bytes, "a nonce must be 24 bytes");
    if (cipher_and_tag.size() < tag_bytes) broken_invariant("ciphertext shorter than its tag");
    require_size(out, cipher_and_tag.size() - tag_bytes, "room for the plaintext");
    unsigned long long written = 0;
    const int result = crypto_aead_xchacha20poly1305_ietf_decrypt(
        out.data(), &written, nullptr, cipher_and_tag.data(), cipher_and_tag.size(), associated.data(),
        associated.size(), nonce.data(), key.data());
    if (result != 0) {
        memzero(out);
        return false;
    }
    return true;
}

// --- Ed25519 ---------------------------------------------------------------------------------------

SigningKey signing_key_from_seed(ByteView seed) {
    ensure_sodium();
    require_size(seed, key_bytes, "an Ed25519 seed must be 32 bytes");
    SigningKey key{SecretBytes::copy_of(seed), Bytes(crypto_sign_PUBLICKEYBYTES)};
    SecretBytes expanded(crypto_sign_SECRETKEYBYTES);
    crypto_sign_seed_keypair(key.public_key.data(), expanded.data(), key.seed.data());
    return key;
}

SigningKey new_signing_key() {
    SecretBytes seed = SecretBytes::random(key_bytes);
    return signing_key_from_seed(seed.view());
}

Bytes sign_detached(const SigningKey& key, ByteView message) {
    ensure_sodium();
    require_size(key.seed.view(), key_bytes, "an Ed25519 seed must be 32 bytes");
    // libsodium signs with the expanded 64-byte key; it lives only for this call.
    SecretBytes expanded(crypto_sign_SECRETKEYBYTES);
    Bytes public_key(crypto_sign_PUBLICKEYBYTES);
    crypto_sign_seed_keypair(public_key.data(), expanded.data(), key.seed.data());
    Bytes signature(crypto_sign_BYTES);
    crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), expanded.data());
    return signature;
}

bool verify_detached(ByteView public_key, ByteView signature, ByteView message) {
    ensure_sodium();
    if (public_key.size() != crypto_sign_PUBLICKEYBYTES || signature.size() != crypto_sign_BYTES) return false;
    return crypto_sign_verify_detached(signature.data(), message.data(), message.size(), public_key.data()) == 0;
}

bool is_valid_ed25519_point(ByteView public_key) {
    ensure_sodium();
    if (public_key.size() != crypto_core_ed25519_BYTES) return false;
    return crypto_core_ed25519_is_valid_point(public_key.data()) == 1;
}

// --- X25519 and sealed boxes --------------------------------------------------------------------

BoxKeyPair box_key_pair_from_secret(ByteView secret) {
    ensure_sodium();
    require_size(secret, key_bytes, "an X25519 secret must be 32 bytes");
    BoxKeyPair pair{SecretBytes::copy_of(secret), Bytes(crypto_box_PUBLICKEYBYTES)};
    // Clamps the scalar as RFC 7748 prescribes; the stored secret stays as drawn.
    crypto_scalarmult_base(pair.public_key.data(), pair.secret.data());
    return pair;
}

BoxKeyPair new_box_key_pair() {
    SecretBytes secret = SecretBytes::random(key_bytes);
    return box_key_pair_from_secret(secret.view());
}

Bytes box_seal(ByteView recipient, ByteView content) {
    ensure_sodium();
    require_size(recipient, crypto_box_PUBLICKEYBYTES, "a sealed box needs a 32-byte public key");
    Bytes box(content.size() + crypto_box_SEALBYTES);
    if (crypto_box_seal(box.data(), content.data(), content.size(), recipient.data()) != 0)
        broken_invariant("crypto_box_seal failed");
    return box;
}

std::optional<SecretBytes> box_open(const BoxKeyPair& keys, ByteView box) {
    ensure_sodium();
    if (box.size() < crypto_box_SEALBYTES) return std::nullopt;
    SecretBytes content(box.size() - crypto_box_SEALBYTES);
    if (crypto_box_seal_open(content.data(), box.data(), box.size(), keys.public_key.data(), keys.secret.data()) != 0)
        return std::nullopt;
    return content;
}

// --- Argon2id --------------------------------------------------------------------------------------

namespace {

constexpr std::uint64_t max_u32 = std::numeric_limits<std::uint32_t>::max();

// The checks of the reference implementation, in its order, so a setting is refused with the
// same description whichever backend would have run it.
// vault.json's settings are read before its signature can be checked, so an edited file could ask
// for any cost. Far above what this program writes (64 MiB, 3 passes), these bounds keep such a
// file from exhausting memory or holding a sign-in for hours; it is refused like a setting the
// algorithm itself refuses.
constexpr std::uint64_t max_memory_kib = 2ull * 1024 * 1024;   // 2 GiB
constexpr std::uint64_t max_passes = 64;

int argon2_refusal(ByteView salt, const Argon2Settings& s) {
    if (salt.size() < ARGON2_MIN_SALT_LENGTH) return ARGON2_SALT_TOO_SHORT;
    if (s.lanes < ARGON2_MIN_LANES) return ARGON2_LANES_TOO_FEW;
    if (s.lanes > ARGON2_MAX_LANES) return ARGON2_LANES_TOO_MANY;
    if (s.memory_kib < ARGON2_MIN_MEMORY) return ARGON2_MEMORY_TOO_LITTLE;
    if (s.memory_kib > max_u32 || s.memory_kib > max_memory_kib) return ARGON2_MEMORY_TOO_MUCH;
    if (s.memory_kib < 8 * s.lanes) return ARGON2_MEMORY_TOO_LITTLE;
    if (s.passes < ARGON2_MIN_TIME) return ARGON2_TIME_TOO_SMALL;
    if (s.passes > max_u32 || s.passes > max_passes) return ARGON2_TIME_TOO_LARGE;
    return ARGON2_OK;
}

Error argon2_failure(int code) { return fail(std::string(argon2_error_message(code)) + "."); }

// libsodium runs one lane with a 16-byte salt; every other stored setting goes to the reference
// implementation, which gives the same output where both apply.
bool sodium_can_run(ByteView salt, const Argon2Settings& s) {
    return s.lanes == 1 && salt.size() == crypto_pwhash_argon2id_SALTBYTES;
}

}  // namespace

Result<SecretBytes> argon2id_derive(std::string_view password, ByteView salt, const Argon2Settings& settings) {
    ensure_sodium();
    if (int refusal = argon2_refusal(salt, settings); refusal != ARGON2_OK) return argon2_failure(refusal);
    SecretBytes out(key_bytes);
    if (sodium_can_run(salt, settings)) {
        if (crypto_pwhash_argon2id(out.data(), out.size(), password.data(), password.size(), salt.data(),
                                   settings.passes, static_cast<std::size_t>(settings.memory_kib) * 1024,
                                   crypto_pwhash_ALG_ARGON2ID13) != 0)
            return argon2_failure(ARGON2_MEMORY_ALLOCATION_ERROR);
        return out;
    }
    argon2_context context{};
    context.out = out.data();
    context.outlen = static_cast<std::uint32_t>(out.size());
    // The reference implementation takes a non-const password only to offer clearing it.
    context.pwd = reinterpret_cast<std::uint8_t*>(const_cast<char*>(password.data()));
    context.pwdlen = static_cast<std::uint32_t>(password.size());
    context.salt = const_cast<std::uint8_t*>(salt.data());
    context.saltlen = static_cast<std::uint32_t>(salt.size());
    context.t_cost = static_cast<std::uint32_t>(settings.passes);
    context.m_cost = static_cast<std::uint32_t>(settings.memory_kib);
    context.lanes = static_cast<std::uint32_t>(settings.lanes);
    context.threads = static_cast<std::uint32_t>(std::min<std::uint64_t>(settings.lanes, 4));
    context.version = ARGON2_VERSION_13;
    context.flags = ARGON2_DEFAULT_FLAGS;
    if (password.size() > max_u32) return argon2_failure(ARGON2_PWD_TOO_LONG);
    if (int result = argon2_ctx(&context, Argon2_id); result != ARGON2_OK) return argon2_failure(result);
    return out;
}

}  // namespace tarnwick::vault
