#include "transfer/before_import_copy.hpp"

#include "shared/files.hpp"
#include "transfer/workspace_files.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;

std::string copy_stamp(std::string_view stamp, const Clock& clock) {
    return stamp.empty() ? std::to_string(clock.unix_now()) : std::string(stamp);
}

Result<std::string> free_copy_name(const fs::path& folder, std::string_view stamp) {
    const std::string base = std::string(copy_prefix) + std::string(stamp);
    for (unsigned n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        auto entry = files::examine(folder / name);
        if (!entry.ok() && files::is_missing(entry.err)) return name;
        if (!entry.ok()) return fail(files::could_not("read", folder / name, entry.err));
    }
}

Result<void> copy_workspace(const fs::path& folder, const std::vector<std::string>& paths, std::string_view copy_name) {
    std::vector<fs::path> written;
    for (const std::string& path : paths) {
        const fs::path target = folder / copy_name / path;
        if (auto made = files::make_folders(target.parent_path()); !made.ok())
            return fail(files::could_not("create", target.parent_path(), made.err));
        auto bytes = files::read_all(folder / path);
        int err = bytes.err;
        if (err == 0) err = files::write_new(target, bytes.value).err;
        if (err != 0) return fail("Could not back up " + path + ": " + files::error_text(err));
        written.push_back(target);
    }
    // The originals may be replaced next: the copy must be on disk before that.
    return sync_files(written, folder);
}

Result<std::string> make_before_import_copy(const fs::path& folder, std::string_view stamp) {
    auto paths = workspace_files(folder);
    if (!paths) return paths.error();
    auto name = free_copy_name(folder, stamp);
    if (!name) return name;
    if (auto copied = copy_workspace(folder, *paths, *name); !copied) {
        // A part copy under that name would pass for the data from before.
        (void)remove_tree(folder / *name);
        return copied.error();
    }
    return name;
}

}  // namespace tarnwick::transfer
