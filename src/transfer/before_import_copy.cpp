/*
 * Copies the workspace files aside under a free name and stops at the first step that fails. The
 * name is settled before copying starts, since the clean-up after a failed copy needs it too.
 */
#include "transfer/before_import_copy.hpp"

#include "shared/backups.hpp"
#include "transfer/workspace_files.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;

std::string copy_stamp(std::string_view stamp, const Clock& clock) {
    return stamp.empty() ? std::to_string(clock.unix_now()) : std::string(stamp);
}

Result<std::string> make_before_import_copy(const fs::path& folder, std::string_view stamp) {
    auto paths = workspace_files(folder);
    if (!paths) return paths.error();
    auto name = backups::free_before_import_name(folder, stamp);
    if (!name) return name;
    if (auto copied = backups::keep_before_import_copy(folder, *paths, *name); !copied) {
        // A part copy under that name would pass for the data from before.
        (void)remove_tree(folder / *name);
        // The caller gets the reason the copy failed; the outcome of the removal is dropped.
        return copied.error();
    }
    return name;
}

}  // namespace tarnwick::transfer
