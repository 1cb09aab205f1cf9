// How much physical memory the computer has and how much is free now, for the checks made before
// a memory-hungry run (the background-removal model).
#pragma once

#include <cstdint>
#include <string_view>

namespace tarnwick {

/// MiB, rounded down; 0 stands for a figure that could not be read.
struct MemoryMb {
    std::uint64_t total = 0;
    std::uint64_t free = 0;
};

/// The computer's total and available memory (/proc/meminfo: MemTotal, MemAvailable); {0, 0}
/// when it cannot be read.
MemoryMb system_memory_mb();

/// The figures of a /proc/meminfo text ("MemTotal:  16318412 kB" lines): MemTotal and
/// MemAvailable (MemFree where the kernel reports no MemAvailable); 0 for a line that is missing
/// or not a number of kB.
MemoryMb memory_from_meminfo(std::string_view text);

}  // namespace tarnwick
