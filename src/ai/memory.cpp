#include "ai/memory.hpp"

#include "shared/files.hpp"

#include <cstdio>

namespace tarnwick::ai {

namespace {

// The kB value of the line "<key>:   <n> kB", or nothing.
std::optional<std::uint64_t> kib_of(std::string_view text, std::string_view key) {
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(at, end - at);
        if (line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == ':') {
            std::uint64_t value = 0;
            bool any = false;
            for (char c : line.substr(key.size() + 1)) {
                if (c >= '0' && c <= '9') {
                    value = value * 10 + static_cast<std::uint64_t>(c - '0');
                    any = true;
                } else if (any) {
                    break;
                }
            }
            if (any) return value;
        }
        at = end + 1;
    }
    return std::nullopt;
}

std::string gigabytes(std::uint64_t mib) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(mib) / 1024.0);
    return text;
}

}  // namespace

MemoryMb memory_from_meminfo(std::string_view text) {
    MemoryMb out;
    out.total = kib_of(text, "MemTotal").value_or(0) / 1024;
    auto available = kib_of(text, "MemAvailable");
    if (!available) available = kib_of(text, "MemFree");
    out.free = available.value_or(0) / 1024;
    return out;
}

MemoryMb system_memory_mb() {
    auto text = files::read_all_text("/proc/meminfo");
    if (!text.ok()) return {};
    return memory_from_meminfo(*text);
}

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
