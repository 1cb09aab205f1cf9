// Which files of a data folder make its workspace, the name rules export and import share, and
// the few tree operations both need. Folders are walked through the file layer only, and links
// are never followed: a link is neither a file nor a folder here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::transfer {

/// `name` has an extension (text after its last ".") equal to `extension`, ignoring ASCII case.
bool has_extension(std::string_view name, std::string_view extension);

/// A template package's file name: extension "bin" (`sealed`) or "zip", in any case, and a stem
/// of 1 to 80 characters, each an ASCII letter, a digit, "-" or "_".
bool is_template_file(std::string_view name, bool sealed);

/// The workspace's files, as paths relative to `folder` with "/" separators, in this order:
/// vault.json and invoices.json when each is a regular file; the regular files directly in data
/// with extension "bin"; those directly in log with extension "log"; those directly in templates
/// that pass `is_template_file` either way; those directly in media that pass `is_media_file`.
/// A folder that does not exist adds nothing; any other failure to look is an error
/// ("Could not read <path>: <cause>"), never a shorter list.
Result<std::vector<std::string>> workspace_files(const std::filesystem::path& folder);

/// Removes `folder` with everything below it; a link inside is removed, never followed. Goes on
/// past failures and answers the first ("Could not delete <path>: <cause>"). A folder that does
/// not exist is no error.
Result<void> remove_tree(const std::filesystem::path& folder);

}  // namespace tarnwick::transfer
