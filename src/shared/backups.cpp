#include "shared/backups.hpp"

#include "shared/files.hpp"
#include "shared/template_paths.hpp"
#include "shared/text.hpp"

namespace tarnwick::backups {

namespace fs = std::filesystem;

namespace {

fs::path backups_in(const fs::path& data_folder) { return data_folder / "backups"; }

// Copies `source` to `target` unless the target may exist already: only a copy that certainly
// is not there is made, so the first one keeps the version from before the first change. True
// when a copy is at `target` afterwards.
bool copy_once(const fs::path& source, const fs::path& target) {
    const auto existing = files::examine(target);
    if (!files::is_missing(existing)) return existing.ok();
    if (!files::examine(source)) return false;
    if (!files::make_folders(target.parent_path())) return false;
    const auto bytes = files::read_all(source);
    return bytes && files::write_new(target, *bytes);
}

}  // namespace

std::string clean_day(std::string_view day) { return text::digits_and_dashes(day, day_chars); }

void keep_workspace_copy(const fs::path& data_folder, const fs::path& workspace, std::string_view day) {
    const std::string stamp = text::digits_and_dashes(day);
    if (stamp.empty()) return;
    (void)copy_once(workspace, backups_in(data_folder) / ("invoices-" + stamp + ".json"));
}

void backup_once_per_day(const fs::path& data_folder, const fs::path& file, std::string_view day) {
    const std::string stamp = clean_day(day);
    if (stamp.empty()) return;
    (void)copy_once(file, backups_in(data_folder) / stamp / file.filename());
}

void keep_media_index_copy(const fs::path& data_folder, const fs::path& index, std::string_view day) {
    const std::string stamp = clean_day(day);
    if (stamp.empty()) return;
    (void)copy_once(index, backups_in(data_folder) / "media" / ("library-" + stamp + ".json"));
}

bool keep_deleted_image(const fs::path& data_folder, const fs::path& image) {
    return copy_once(image, backups_in(data_folder) / "media" / image.filename());
}

void keep_template_copy(const fs::path& data_folder, const fs::path& source, std::string_view id,
                        std::string_view day, TemplateForm form) {
    const bool sealed = form == TemplateForm::sealed;
    const std::string stamp = sealed ? clean_day(day) : text::digits_and_dashes(day);
    if (stamp.empty() || !templates::is_valid_id(id)) return;
    const std::string name = std::string(id) + "-" + stamp + (sealed ? ".bin" : ".zip");
    (void)copy_once(source, backups_in(data_folder) / "templates" / name);
}

}  // namespace tarnwick::backups
