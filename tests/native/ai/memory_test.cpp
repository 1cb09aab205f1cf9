/*
 * Checks how the text of /proc/meminfo becomes total and free memory in mebibytes, and how a need
 * compared with these two numbers gives either a refusal sentence or none.
 */
#include <gtest/gtest.h>

#include "ai/memory.hpp"

namespace tarnwick::ai {
namespace {

TEST(AiMemory, MeminfoInMebibytesRoundedDown) {
    const char* text =
        "MemTotal:       24605232 kB\nMemFree:         1000000 kB\nMemAvailable:   18874367 kB\nBuffers: 1 kB\n";
    const MemoryMb m = memory_from_meminfo(text);
    // 24605232 / 1024 is 24028.5, and 18874367 is one kB short of 18432 * 1024, so rounding to the
    // nearest would show in both numbers.
    EXPECT_EQ(m.total, 24028u);
    EXPECT_EQ(m.free, 18431u);
    EXPECT_EQ(memory_from_meminfo("MemTotal: 2048 kB\nMemFree: 1024 kB\n").free, 1u)
        << "older kernels have no MemAvailable";
    EXPECT_EQ(memory_from_meminfo("garbage").total, 0u);
    EXPECT_GT(system_memory_mb().total, 0u);
}

TEST(AiMemory, RefusalSentences) {
    struct Case {
        const char* name;
        std::uint64_t need;
        MemoryMb memory;
        std::optional<std::string> want;
    };
    // The sentences divide by 1024 and keep one decimal: 6500 / 1024 = 6.35 appears as 6.3. A need
    // equal to the memory passes.
    const Case cases[] = {
        {"too little memory in the computer", 8192, {4096, 4000},
         "The AI background removal needs about 8.0 GB of memory, and this computer has 4.0 GB."},
        {"too little free memory", 6500, {16384, 2048},
         "The AI background removal needs about 6.3 GB of free memory, and 2.0 GB is free right now. Close other "
         "programs and try again."},
        {"unknown total: no test", 6500, {0, 0}, std::nullopt},
        {"exactly enough", 6500, {6500, 6500}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(memory_refusal(c.need, c.memory), c.want);
    }
}

}  // namespace
}  // namespace tarnwick::ai
