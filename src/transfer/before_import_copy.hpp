// The before-import copy: the workspace files copied into backups/before-import-<stamp> before
// an import replaces them (and on its own, before the page replaces the records with readable
// data). A copy never replaces an earlier one: a second copy with the same stamp goes into
// "-2", then "-3", and so on. Callers hold the sign-in lock and the media lock, so no save or
// key change runs while the copy is made.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/clock.hpp"
#include "shared/result.hpp"

namespace tarnwick::transfer {

inline constexpr std::string_view copy_prefix = "backups/before-import-";

/// The stamp a copy is named with: `stamp` when it is not empty, else the clock's Unix seconds.
std::string copy_stamp(std::string_view stamp, const Clock& clock);

/// "backups/before-import-<stamp>" when nothing of that name exists in `folder`, else the same
/// followed by "-2", "-3", ...: the first that is free. "Could not read <path>: <cause>" when
/// looking fails.
Result<std::string> free_copy_name(const std::filesystem::path& folder, std::string_view stamp);

/// Copies each of `paths` (relative to `folder`) to <folder>/<copy_name>/<path> and flushes the
/// copies to disk. Errors: "Could not create <folder>: <cause>",
/// "Could not back up <path>: <cause>", "Could not write <path>: <cause>" (the flush).
Result<void> copy_workspace(const std::filesystem::path& folder, const std::vector<std::string>& paths,
                            std::string_view copy_name);

/// `free_copy_name`, then `copy_workspace` of every workspace file; answers the copy's name. With
/// no workspace files nothing is created and the name is still answered. A copy that fails part
/// way is removed again.
Result<std::string> make_before_import_copy(const std::filesystem::path& folder, std::string_view stamp);

}  // namespace tarnwick::transfer
