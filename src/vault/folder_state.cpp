/*
 * Both answers rest on what the file system reports: only an entry reported missing counts as
 * absent, so errors lean towards protected.
 */
#include "vault/folder_state.hpp"

#include "shared/files.hpp"

namespace tarnwick::vault {

std::filesystem::path vault_file_path(const std::filesystem::path& data_folder) {
    return data_folder / "vault.json";
}

bool vault_exists(const std::filesystem::path& data_folder) {
    return !files::is_missing(files::examine(vault_file_path(data_folder)));
}

bool has_sealed_data(const std::filesystem::path& data_folder) {
    const auto listing = files::list_folder(data_folder / "data");
    if (listing) {
        for (const files::Named& entry : *listing)
            if (entry.is_file && entry.name.ends_with(".bin")) return true;
    } else if (!files::is_missing(listing)) {
        return true;
    }
    // Reached when data is missing or lists no matching file; log alone then decides.
    return !files::is_missing(files::examine(data_folder / "log"));
}

}  // namespace tarnwick::vault
