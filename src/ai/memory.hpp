// The computer's memory as the background removal tests it before it starts a worker.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "shared/memory.hpp"

namespace tarnwick::ai {

// The figures come from the one /proc/meminfo reader of the program.
using tarnwick::MemoryMb;
using tarnwick::memory_from_meminfo;
using tarnwick::system_memory_mb;

/// Why a model that needs `need_mb` MiB cannot run now, or nothing when it can (and when the total
/// is unknown):
///   "The AI background removal needs about 8.0 GB of memory, and this computer has 4.0 GB."
///   "The AI background removal needs about 6.3 GB of free memory, and 2.0 GB is free right now.
///    Close other programs and try again."
/// GB here are MiB / 1024 with one decimal.
std::optional<std::string> memory_refusal(std::uint64_t need_mb, MemoryMb memory);

}  // namespace tarnwick::ai
