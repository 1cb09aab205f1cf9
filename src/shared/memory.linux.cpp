#include "shared/memory.hpp"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

#include "shared/files.hpp"

namespace tarnwick {

namespace {

// The value of "<name>: <number> kB" in MiB, or nothing when the line is missing or not kB.
std::optional<std::uint64_t> field_mb(std::string_view text, std::string_view name) {
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(name) || line.size() <= name.size() || line[name.size()] != ':') continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
        std::uint64_t kib = 0;
        const auto [rest, error] = std::from_chars(line.data(), line.data() + line.size(), kib);
        if (error != std::errc() || std::string_view(rest, line.data() + line.size() - rest) != " kB")
            return std::nullopt;
        return kib / 1024;
    }
    return std::nullopt;
}

}  // namespace

MemoryMb memory_from_meminfo(std::string_view text) {
    auto available = field_mb(text, "MemAvailable");
    // Kernels before 3.14 report no MemAvailable; MemFree is the nearest figure they have.
    if (!available) available = field_mb(text, "MemFree");
    return {field_mb(text, "MemTotal").value_or(0), available.value_or(0)};
}

MemoryMb system_memory_mb() {
    auto text = files::read_all_text("/proc/meminfo");
    if (!text) return {};
    return memory_from_meminfo(*text);
}

}  // namespace tarnwick
