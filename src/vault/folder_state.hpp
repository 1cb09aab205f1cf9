// Whether a data folder is protected. The test is made again for every command and fails closed:
// anything but a certain "vault.json does not exist" counts as protected, so an unreadable vault
// never sends readable data into a protected folder.
#pragma once

#include <filesystem>

namespace tarnwick::vault {

/// <folder>/vault.json.
std::filesystem::path vault_file_path(const std::filesystem::path& data_folder);

/// True unless examining <folder>/vault.json reports that no such entry exists. A vault.json of
/// any kind (a folder, a link, an unreadable file) and any failure to examine it count as true.
bool vault_exists(const std::filesystem::path& data_folder);

/// True when the folder holds sealed data without which vault.json makes no sense: a ".bin" file
/// in <folder>/data, or anything named <folder>/log. Fails closed like `vault_exists`: a failure
/// to look counts as true. Such a folder without vault.json has lost its vault; it is not plain.
bool has_sealed_data(const std::filesystem::path& data_folder);

}  // namespace tarnwick::vault
