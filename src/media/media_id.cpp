/*
 * Derives an image's id from its content and scope, and checks whether a text has the form of such
 * an id.
 */
#include "media/media_id.hpp"

#include "vault/crypto.hpp"

namespace tarnwick::media {

namespace {
// Half of the 64 hex digits of a SHA-256. Stored files are named by these ids, so another length
// would no longer match them.
constexpr std::size_t media_id_chars = 32;
}

bool is_media_id(std::string_view text) {
    if (text.size() != media_id_chars) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

std::string media_content_id(std::span<const std::uint8_t> bytes, const MediaScope& scope) {
    if (scope.is_shared()) return vault::sha256_hex(bytes).substr(0, media_id_chars);
    // With the person in the hash, two people keeping the same picture get different ids.
    const std::string prefix = "own:" + *scope.person + ":";
    std::string message;
    message.reserve(prefix.size() + bytes.size());
    message.append(prefix).append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return vault::sha256_hex(std::string_view(message)).substr(0, media_id_chars);
}

}  // namespace tarnwick::media
