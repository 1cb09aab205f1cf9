// Media ids: 32 lower-case hexadecimal characters taken from the picture's content, so the same
// picture added twice to one scope is one image.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "media/media_scope.hpp"

namespace tarnwick::media {

/// Exactly 32 characters of 0-9 and a-f; upper-case letters are refused.
bool is_media_id(std::string_view text);

/// The first 32 hex digits of the SHA-256 of the bytes for the shared scope; of "own:", the
/// person id, ":" and the bytes for an own scope. The same picture shared and private has two
/// ids; moving it between scopes gives it a new one.
std::string media_content_id(std::span<const std::uint8_t> bytes, const MediaScope& scope);

}  // namespace tarnwick::media
