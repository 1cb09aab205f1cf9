// Where the user's own template packages lie in the data folder, and which names are template
// ids: <data folder>/templates/<id>.zip in a plain folder, <id>.bin (sealed) in a protected one.
// Only ids that pass `is_valid_id` are ever turned into paths. Shared by the plain store, the
// sealed store and the backups.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::templates {

namespace msg {
inline constexpr std::string_view invalid_template_id = "Invalid template id.";
}

/// <data folder>/templates.
std::filesystem::path template_folder_in(const std::filesystem::path& data_folder);

/// 1 to 80 bytes, each an ASCII letter, a digit, "-" or "_".
bool is_valid_id(std::string_view id);

/// <data folder>/templates/<id>.zip; the caller has checked id.
std::filesystem::path plain_template_path(const std::filesystem::path& data_folder, std::string_view id);

/// <data folder>/templates/<id>.bin; the caller has checked id.
std::filesystem::path sealed_template_path(const std::filesystem::path& data_folder, std::string_view id);

/// The ids of `folder`'s files whose extension (after the last ".") is "zip" in any case
/// (`sealed` false) or exactly "bin" (`sealed` true) and whose stem is valid UTF-8 passing
/// `is_valid_id`, ascending by bytes. A folder that does not exist holds none. Any other failure
/// to look is an error, never an empty list (the page would offer to start over):
/// "Could not read <folder>: <error>".
Result<std::vector<std::string>> list_template_ids(const std::filesystem::path& folder, bool sealed);

}  // namespace tarnwick::templates
