// The process-wide lock that orders changes of the media library (adding, changing, deleting,
// and handing a removed person's private images over). Taken after the sign-in lock where both
// are held; reads take no media lock.
#pragma once

#include <mutex>

namespace tarnwick::media {

/// The one media lock, made on first use.
std::mutex& media_lock();

}  // namespace tarnwick::media
