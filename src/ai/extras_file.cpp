#include "ai/extras_file.hpp"

#include <optional>

#include "shared/files.hpp"

namespace tarnwick::ai {

namespace fs = std::filesystem;

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The name's parts, or nothing when one of them could leave the folder.
std::optional<fs::path> plain_relative(std::string_view name) {
    if (name.empty() || is_separator(name.front())) return std::nullopt;
    fs::path out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !is_separator(name[end])) ++end;
        const std::string_view part = name.substr(start, end - start);
        if (part == "." || part == ".." || part.find('\0') != std::string_view::npos) return std::nullopt;
        if (!part.empty()) out /= std::string(part);
        start = end + 1;
    }
    if (out.empty()) return std::nullopt;
    return out;
}

}  // namespace

Result<fs::path> resolve_extras_file(const fs::path& folder, std::string_view name) {
    auto relative = plain_relative(name);
    if (!relative) return fail(std::string(msg::outside_extras));
    fs::path full = folder / *relative;
    auto entry = files::examine(full);
    if (!entry.ok() || !entry->is_file) return fail(std::string(name) + std::string(msg::missing_from_extras));
    return full;
}

}  // namespace tarnwick::ai
