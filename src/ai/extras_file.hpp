// A file the background description names inside the extras folder (the model, the runtime
// library). Names are plain relative paths; nothing outside the folder can be reached.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/result.hpp"

namespace tarnwick::ai {

namespace msg {
inline constexpr std::string_view outside_extras = "extras.json names a file outside the extras folder.";
inline constexpr std::string_view missing_from_extras = " is missing from the extras folder.";
}  // namespace msg

/// `folder` joined with `name`. The name must be non-empty and made of plain names separated by
/// "/" or a backslash (no root, no "." or ".." part), else "extras.json names a file outside the
/// extras folder."; the result must be an existing file (a link does not count), else the name
/// followed by " is missing from the extras folder.".
Result<std::filesystem::path> resolve_extras_file(const std::filesystem::path& folder, std::string_view name);

}  // namespace tarnwick::ai
