// The cryptographic primitives the vault is built from, as plain functions over bytes. This is
// the one place that includes libsodium; everything else sees only these names.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::vault {

using Bytes = std::vector<std::uint8_t>;

namespace msg {
inline constexpr std::string_view bad_base64 = "The vault is damaged (bad base64).";
}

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

/// Decodes standard padded base64 only: any character outside the alphabet (white space
/// included), a missing or extra "=", or non-zero bits after the last byte give
/// "The vault is damaged (bad base64).".
Result<Bytes> vault_base64_decode(std::string_view text);

}  // namespace tarnwick::vault
