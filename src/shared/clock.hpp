// Time as the native side sees it: whole Unix seconds from an injectable clock, so sign-in
// delays, idle locks and stamps can be tested without waiting.
#pragma once

#include <chrono>
#include <cstdint>

namespace tarnwick {

/// Seconds since 1970-01-01 00:00 UTC of a system time point, rounded down; 0 for a time before
/// 1970.
inline std::uint64_t unix_seconds(std::chrono::system_clock::time_point when) {
    const auto since = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::floor<std::chrono::seconds>(when).time_since_epoch());
    return since.count() < 0 ? 0 : static_cast<std::uint64_t>(since.count());
}

/// The system's current time in Unix seconds.
inline std::uint64_t unix_now() { return unix_seconds(std::chrono::system_clock::now()); }

struct Clock {
    virtual ~Clock() = default;
    virtual std::uint64_t unix_now() const = 0;
};

/// The real clock.
struct SystemClock final : Clock {
    std::uint64_t unix_now() const override { return tarnwick::unix_now(); }
};

/// A clock that says what the test sets.
struct FakeClock final : Clock {
    std::uint64_t now = 0;
    std::uint64_t unix_now() const override { return now; }
};

}  // namespace tarnwick
