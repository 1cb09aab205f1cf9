// Media ids: 32 lower-case hexadecimal characters taken from the picture's content.
#pragma once

#include <string_view>

namespace tarnwick::media {

/// Exactly 32 characters of 0-9 and a-f; upper-case letters are refused.
bool is_media_id(std::string_view text);

}  // namespace tarnwick::media
