#include "media/media_id.hpp"

namespace tarnwick::media {

bool is_media_id(std::string_view text) {
    if (text.size() != 32) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace tarnwick::media
