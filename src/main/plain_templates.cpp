/*
 * Lists, reads, replaces and deletes template packages kept as ordinary files below a data folder.
 * The calls that take an id check it before a path is built from it, so a refused id touches no
 * file. Saving and deleting both pass the current file to the backup step before changing it,
 * under the day the caller gives; no clock is read here.
 */
#include "main/plain_templates.hpp"

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "shared/template_paths.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using templates::is_valid_id;
using templates::plain_template_path;

namespace {

Error invalid_id() { return fail(std::string(templates::msg::invalid_template_id)); }

}  // namespace

Result<std::vector<std::string>> list_plain_templates(const fs::path& data_folder) {
    return templates::list_template_ids(templates::template_folder_in(data_folder), false);
}

Result<std::vector<std::uint8_t>> read_plain_template(const fs::path& data_folder, std::string_view id) {
    if (!is_valid_id(id)) return invalid_id();
    return files::read_all(plain_template_path(data_folder, id));
}

Result<void> save_plain_template(const fs::path& data_folder, std::string_view id, std::string_view day,
                                 std::span<const std::uint8_t> package) {
    if (!is_valid_id(id)) return invalid_id();
    if (auto made = files::make_folders(templates::template_folder_in(data_folder)); !made) return made;
    const fs::path target = plain_template_path(data_folder, id);
    // Has to come before the write: afterwards the target holds the new package and the replaced
    // version could no longer be copied.
    backups::keep_template_copy(data_folder, target, id, day, backups::TemplateForm::zip);
    return files::write_file_atomic(target, package, files::TempName::appended);
}

Result<void> delete_plain_template(const fs::path& data_folder, std::string_view id, std::string_view day) {
    if (!is_valid_id(id)) return invalid_id();
    const fs::path path = plain_template_path(data_folder, id);
    backups::keep_template_copy(data_folder, path, id, day, backups::TemplateForm::zip);
    // One that is already gone is what the caller wanted.
    if (auto removed = files::remove_file(path); !removed && !files::is_missing(removed)) return removed;
    return {};
}

}  // namespace tarnwick::main
