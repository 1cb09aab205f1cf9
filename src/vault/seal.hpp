// Sealed files: every stored item of a protected folder is one compact JSON envelope
// {"data","id","key","kind","sig","v"} carrying the item encrypted (XChaCha20-Poly1305 under a
// named data key, the header kind:id:key as associated data) and signed (Ed25519 over the header,
// a line feed and the raw sealed bytes). Opening proves the application wrote it, that it is the
// item asked for (kind, id and key name), and that its content is unaltered.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

struct SignInState;

namespace msg {
inline constexpr std::string_view data_too_short = "The data is damaged (too short).";
inline constexpr std::string_view could_not_decrypt = "Could not decrypt.";
}

/// nonce ‖ ciphertext ‖ tag with a fresh random nonce.
Bytes aead_seal(const SecretBytes& key, ByteView associated, ByteView plain);
/// The plaintext, "The data is damaged (too short)." (under 40 bytes) or "Could not decrypt.".
Result<Bytes> aead_open(const SecretBytes& key, ByteView sealed, ByteView associated);
/// The same into wiped memory, for keyrings.
Result<SecretBytes> aead_open_secret(const SecretBytes& key, ByteView sealed, ByteView associated);

struct SealedFile {
    std::string kind;
    std::string id;
    std::string key_name;
    Bytes sealed;      // nonce ‖ ciphertext ‖ tag
    Bytes signature;   // 64 bytes
};

/// What the reader asked for. The key name must match too: a file sealed under any other key
/// name is refused like a bad signature, so a writer holding one key cannot pass a file off as
/// another key's item.
struct SealedItem {
    std::string_view kind;
    std::string_view id;
    std::string_view key_name;
    std::string_view label;   // "The shared data file", "A template", ...
};

/// kind + ":" + id + ":" + key name: the associated data.
std::string sealed_header(std::string_view kind, std::string_view id, std::string_view key_name);

/// The envelope's bytes (compact JSON, keys in byte-wise order, "v" 1).
Bytes seal_file(std::string_view kind, std::string_view id, std::string_view key_name, const SecretBytes& data_key,
                const SigningKey& signer, ByteView plain);

/// The envelope, or "<label> is damaged." for bytes that are not JSON, a "data" that is not
/// base64, or a "sig" that is not base64 of 64 bytes.
Result<SealedFile> sealed_file_parse(ByteView file, std::string_view label);

/// True when one of the keys verifies the signature over header ‖ "\n" ‖ sealed bytes.
bool sealed_file_signature_ok(const SealedFile& file, const std::vector<Bytes>& verifying_keys);

/// The plaintext, or:
///   "<label> was changed outside the app, so it is not trusted." (kind, id or key name not as
///   asked, no verifying key confirms it, or no held key opens it),
///   "You don't have access to <label in lower case>." (no key of that name is held).
Result<Bytes> sealed_file_open(const SealedFile& file, const SealedItem& expected, const SignInState& state,
                               const std::vector<Bytes>& verifying_keys);

std::string damaged_message(std::string_view label);
std::string untrusted_message(std::string_view label);
std::string no_access_message(std::string_view label);

}  // namespace tarnwick::vault
