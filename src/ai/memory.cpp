/*
 * Compares the memory a run needs with what the computer has and words the refusal, testing the
 * total first because closing other programs cannot help a computer that is too small.
 */
#include "ai/memory.hpp"

#include <cstdio>

namespace tarnwick::ai {

namespace {

std::string gigabytes(std::uint64_t mib) {
    char text[32];
    // For example, 6500 MiB / 1024 is about 6.35 and prints as "6.3".
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(mib) / 1024.0);
    return text;
}

}  // namespace

std::optional<std::string> memory_refusal(std::uint64_t need_mb, MemoryMb memory) {
    if (memory.total == 0) return std::nullopt;
    const std::string need = "The AI background removal needs about " + gigabytes(need_mb) + " GB of ";
    if (memory.total < need_mb) return need + "memory, and this computer has " + gigabytes(memory.total) + " GB.";
    if (memory.free < need_mb)
        return need + "free memory, and " + gigabytes(memory.free) +
               " GB is free right now. Close other programs and try again.";
    return std::nullopt;
}

}  // namespace tarnwick::ai
