// The user's own template packages in a plain folder: templates/<id>.zip, written as they come
// (no lock, nothing logged), and the one copy per day of each replaced version under
// backups/templates. The protected folder's sealed packages are the vault's (vault/template_store).
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::main {

/// The ids of templates/*.zip (any case of "zip"), ascending by bytes; no templates folder holds
/// none, any other failure to look is "Could not read <folder>: <error>".
Result<std::vector<std::string>> list_plain_templates(const std::filesystem::path& data_folder);

/// The bytes of templates/<id>.zip: "Invalid template id.", "Could not read <path>: <error>".
Result<std::vector<std::uint8_t>> read_plain_template(const std::filesystem::path& data_folder, std::string_view id);

/// Creates the templates folder ("Could not create <folder>: <error>"), keeps the day's copy of
/// the version it replaces, then writes templates/<id>.zip through <id>.zip.tmp ("Could not write
/// <temporary or target path>: <error>"), so the old package survives any failure. The caller
/// has checked the id and the package.
Result<void> save_plain_template(const std::filesystem::path& data_folder, std::string_view id, std::string_view day,
                                 std::span<const std::uint8_t> package);

/// Keeps the day's copy, then deletes templates/<id>.zip: "Invalid template id.", "Could not
/// delete <path>: <error>"; a template that does not exist is no error.
Result<void> delete_plain_template(const std::filesystem::path& data_folder, std::string_view id,
                                   std::string_view day);

}  // namespace tarnwick::main
