/*
 * Checks how memory sizes are read from meminfo text, and that the running computer reports
 * plausible ones.
 */
#include "shared/memory.hpp"

#include <gtest/gtest.h>

namespace tarnwick {
namespace {

TEST(MemoryFromMeminfo, Cases) {
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t total, free;
    };
    // Sizes are kB divided by 1024 and rounded down: 16318412 kB gives 15935. The free figure
    // comes from MemAvailable, not MemFree, and a line that is absent or in another unit gives 0.
    const Case cases[] = {
        {"usual", "MemTotal:       16318412 kB\nMemFree:         1234567 kB\nMemAvailable:    9437184 kB\n", 15935, 9216},
        {"rounded down", "MemTotal: 2047 kB\nMemAvailable: 1025 kB\n", 1, 1},
        {"no available line", "MemTotal: 1048576 kB\n", 1024, 0},
        {"a name that only begins alike", "MemTotalX: 1048576 kB\nMemTotal: 2097152 kB\n", 2048, 0},
        {"not kB", "MemTotal: 1048576 MB\n", 0, 0},
        {"empty", "", 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MemoryMb got = memory_from_meminfo(c.text);
        EXPECT_EQ(got.total, c.total);
        EXPECT_EQ(got.free, c.free);
    }
}

TEST(SystemMemory, ThisComputerHasSome) {
    const MemoryMb memory = system_memory_mb();
    EXPECT_GT(memory.total, 0u);
    // Real values vary, so only their relation can be checked.
    EXPECT_LE(memory.free, memory.total);
}

}  // namespace
}  // namespace tarnwick
