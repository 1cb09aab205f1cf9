// The computer's memory as the background removal tests it before it starts a worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::ai {

/// Total and available physical memory in MiB (bytes / 1048576, rounded down); 0 when unknown.
struct MemoryMb {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

/// MemTotal and MemAvailable of a /proc/meminfo text (MemFree where the kernel reports no
/// MemAvailable); a missing line gives 0.
MemoryMb memory_from_meminfo(std::string_view text);

/// This computer's memory, read from /proc/meminfo; {0, 0} when it cannot be read.
MemoryMb system_memory_mb();

/// Why a model that needs `need_mb` MiB cannot run now, or nothing when it can (and when the total
/// is unknown):
///   "The AI background removal needs about 8.0 GB of memory, and this computer has 4.0 GB."
///   "The AI background removal needs about 6.3 GB of free memory, and 2.0 GB is free right now.
///    Close other programs and try again."
/// GB here are MiB / 1024 with one decimal.
std::optional<std::string> memory_refusal(std::uint64_t need_mb, MemoryMb memory);

}  // namespace tarnwick::ai
