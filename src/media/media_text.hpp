// The texts a picture carries: its name and tags as the page sends them, cleaned to what the
// library stores, and the recognition of a picture's type from its bytes (never from a file name).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"

namespace tarnwick::media {

/// A picture's type as the library records it.
struct ImageType {
    std::string_view mime;   // "image/png", "image/jpeg", "image/gif", "image/webp", "image/svg+xml"
    std::string_view ext;    // "png", "jpg", "gif", "webp", "svg"
};

/// The type from the first bytes: PNG, JPEG, GIF (87a and 89a), WebP (RIFF....WEBP, 13 bytes or
/// more), or SVG when the first 4096 bytes, after byte-order marks and white space, begin with
/// "<" and contain "<svg" in any case. Nothing for anything else.
std::optional<ImageType> sniff_image_type(std::span<const std::uint8_t> bytes);

/// True for one of the five extensions `sniff_image_type` gives.
bool is_image_ext(std::string_view ext);

/// Drops U+0000..U+001F and U+007F..U+009F, trims Unicode white space at both ends, then keeps
/// the first `max_chars` characters. Invalid UTF-8 is first repaired to U+FFFD.
std::string clean_media_text(std::string_view text, std::size_t max_chars);

/// The text lower-cased by Unicode's case mappings (U+0130 becomes "i" with a combining dot).
std::string lower_case(std::string_view text);

inline constexpr std::size_t max_name_chars = 120;
inline constexpr std::size_t max_tag_chars = 40;
inline constexpr std::size_t max_tags = 20;

/// For an array: each element cleaned to 40 characters and lower-cased (a non-text counts as
/// empty); empty tags, repeats and everything after the 20th tag kept are dropped. Anything that
/// is not an array gives no tags.
std::vector<std::string> clean_media_tags(const json::Json& value);

}  // namespace tarnwick::media
