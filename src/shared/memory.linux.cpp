#include "shared/memory.hpp"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>
#include <string>

namespace tarnwick {

namespace {

// The value of "<name>: <number> kB" in MiB, or 0.
std::uint64_t field_mb(std::string_view text, std::string_view name) {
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
        if (error != std::errc() || std::string_view(rest, line.data() + line.size() - rest) != " kB") return 0;
        return kib / 1024;
    }
    return 0;
}

}  // namespace

MemoryMb memory_from_meminfo(std::string_view text) {
    return {field_mb(text, "MemTotal"), field_mb(text, "MemAvailable")};
}

MemoryMb system_memory_mb() {
    // A file of the kernel, not of the data folder: read directly.
    std::ifstream in("/proc/meminfo");
    if (!in) return {};
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return memory_from_meminfo(text);
}

}  // namespace tarnwick
