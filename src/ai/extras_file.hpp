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

/// `folder` joined with `name`, checked as the extras scheme checks the page's requests
/// (`extras::resolve_extras_file`). A name that is not a relative path of plain names
/// (`extras::is_plain_relative_path`) gives "extras.json names a file outside the extras
/// folder."; one that does not lead to an existing file through real folders (a link anywhere on
/// the way does not count) gives the name followed by " is missing from the extras folder.".
Result<std::filesystem::path> resolve_extras_file(const std::filesystem::path& folder, std::string_view name);

}  // namespace tarnwick::ai
