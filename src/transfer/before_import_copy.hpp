// The before-import copy: the workspace files copied into backups/before-import-<stamp> before
// an import replaces them (and on its own, before the page replaces the records with readable
// data). The backup service names and makes it (a copy never replaces an earlier one: a second
// copy with the same stamp goes into "-2", then "-3", and so on); this side chooses the files.
// Callers hold the sign-in lock and the media lock, so no save or key change runs while the copy
// is made.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/clock.hpp"
#include "shared/result.hpp"

namespace tarnwick::transfer {

/// The stamp a copy is named with: `stamp` when it is not empty, else the clock's Unix seconds.
std::string copy_stamp(std::string_view stamp, const Clock& clock);

/// A free copy name (backups::free_before_import_name), then backups::keep_before_import_copy of
/// every workspace file; answers the copy's name. With no workspace files nothing is created and
/// the name is still answered. A copy that fails part way is removed again.
Result<std::string> make_before_import_copy(const std::filesystem::path& folder, std::string_view stamp);

}  // namespace tarnwick::transfer
