#include "ai/extras_file.hpp"

#include "extras/extras_folder.hpp"

namespace tarnwick::ai {

namespace fs = std::filesystem;

// The worker and the extras scheme reach the package's files through one rule, so a name the
// page cannot read is one the worker cannot load either.
Result<fs::path> resolve_extras_file(const fs::path& folder, std::string_view name) {
    if (!extras::is_plain_relative_path(name)) return fail(std::string(msg::outside_extras));
    auto found = extras::resolve_extras_file(folder, name);
    if (!found) return fail(std::string(name) + std::string(msg::missing_from_extras));
    return *found;
}

}  // namespace tarnwick::ai
