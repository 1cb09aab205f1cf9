/*
 * Keeps one mutex as a function-local static, whose first initialisation is thread-safe.
 */
#include "media/media_lock.hpp"

namespace tarnwick::media {

std::mutex& media_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace tarnwick::media
