#include "vault/folder_state.hpp"

#include "shared/files.hpp"

namespace tarnwick::vault {

std::filesystem::path vault_file_path(const std::filesystem::path& data_folder) {
    return data_folder / "vault.json";
}

bool vault_exists(const std::filesystem::path& data_folder) {
    return !files::is_missing(files::examine(vault_file_path(data_folder)));
}

}  // namespace tarnwick::vault
