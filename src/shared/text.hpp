// Small text operations shared by the native side: hex, Z85, UTF-8 checks and repair, the
// percent-decoding of request headers, and the filters that turn page-given stamps into safe
// pieces of file names. Pure functions; no state, no locale.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tarnwick::text {

/// Two lower-case hex digits per byte, most significant nibble first.
std::string hex_lower(std::span<const std::uint8_t> bytes);

/// Z85 (ZeroMQ RFC 32) of `bytes`, whose length must be a multiple of 4 (a programmer error
/// otherwise): 5 characters per 4 bytes.
std::string z85_encode(std::span<const std::uint8_t> bytes);

/// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

/// `text` with every maximal ill-formed subsequence replaced by U+FFFD, so the result is valid
/// UTF-8 and every valid character is kept.
std::string to_valid_utf8(std::string_view text);

/// Decodes "%XX" escapes (either case of hex digit); a "%" not followed by two hex digits stays as
/// it is, and "+" stays "+". The decoded bytes are read as UTF-8 with `to_valid_utf8`.
std::string percent_decode(std::string_view text);

/// Only the ASCII digits and "-" of `text`, in order, at most `max_chars` of them (the one
/// filter for the days and stamps that become parts of file names).
std::string digits_and_dashes(std::string_view text, std::size_t max_chars = std::string::npos);

/// The digits and "-" of `text`, in order, at most the first 20 of them (a `NameStamp` is 15).
std::string clean_stamp(std::string_view text);

/// `text` without leading and trailing Unicode white space (line ends, no-break and ideographic
/// spaces included). Invalid UTF-8 is not expected here; its bytes count as non-space.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace tarnwick::text
