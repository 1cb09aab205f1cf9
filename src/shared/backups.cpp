/*
 * Keeps copies of files that are about to be changed, removed or overwritten by an import. Single
 * copies go through `copy_once`, which leaves an earlier copy alone, so a dated copy holds the
 * first version replaced that day. The functions without a result let the caller's work go on when
 * a copy fails, while deleting an image and importing report failure so that the caller can stop.
 */
#include "shared/backups.hpp"

#include "shared/files.hpp"
#include "shared/template_paths.hpp"
#include "shared/text.hpp"

namespace tarnwick::backups {

namespace fs = std::filesystem;

namespace {

fs::path backups_in(const fs::path& data_folder) { return data_folder / "backups"; }

// `source` copied to `target`, which must not exist: a copy never replaces another.
Result<void> copy_new(const fs::path& source, const fs::path& target) {
    const auto bytes = files::read_all(source);
    if (!bytes) return bytes.error();
    return files::write_new(target, *bytes);
}

// Copies `source` to `target` unless the target may exist already: only a copy that certainly
// is not there is made, so the first one keeps the version from before the first change. True
// when a copy is at `target` afterwards.
bool copy_once(const fs::path& source, const fs::path& target) {
    const auto existing = files::examine(target);
    // A copy that is already there counts as success. If the target could not be examined, the
    // answer is false and nothing is written.
    if (!files::is_missing(existing)) return existing.ok();
    // Checking the source first keeps a missing one from leaving empty backup folders behind.
    if (!files::examine(source)) return false;
    return files::make_folders(target.parent_path()) && copy_new(source, target);
}

}  // namespace

// The day becomes part of a path, so it is filtered first; callers skip the copy when nothing is
// left.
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

// `media_delete_files` removes the image only when this returns true.
bool keep_deleted_image(const fs::path& data_folder, const fs::path& image) {
    return copy_once(image, backups_in(data_folder) / "media" / image.filename());
}

void keep_template_copy(const fs::path& data_folder, const fs::path& source, std::string_view id,
                        std::string_view day, TemplateForm form) {
    const bool sealed = form == TemplateForm::sealed;
    const std::string stamp = sealed ? clean_day(day) : text::digits_and_dashes(day);
    // Both the day and the id end up in the file name, so an unusable one means no copy.
    if (stamp.empty() || !templates::is_valid_id(id)) return;
    const std::string name = std::string(id) + "-" + stamp + (sealed ? ".bin" : ".zip");
    (void)copy_once(source, backups_in(data_folder) / "templates" / name);
}

Result<std::string> free_before_import_name(const fs::path& data_folder, std::string_view stamp) {
    const std::string base = std::string(before_import_prefix) + std::string(stamp);
    // The first candidate has no number: if the base name and "-2" are taken, the result ends in
    // "-3". An entry that cannot be examined ends the search with its error, because it is not
    // known to be free.
    for (unsigned n = 1;; ++n) {
        const std::string name = n == 1 ? base : base + "-" + std::to_string(n);
        const auto entry = files::examine(data_folder / name);
        if (files::is_missing(entry)) return name;
        if (!entry) return entry.error();
    }
}

Result<void> keep_before_import_copy(const fs::path& data_folder, const std::vector<std::string>& paths,
                                     std::string_view copy_name) {
    std::vector<fs::path> written;
    for (const std::string& path : paths) {
        const fs::path target = data_folder / copy_name / path;
        if (auto made = files::make_folders(target.parent_path()); !made) return made;
        // `copy_new` refuses an existing target, so `copy_name` should be unused, as
        // `free_before_import_name` provides, and a path listed twice fails on its second copy.
        // The first failure stops the run and leaves the copies made so far.
        if (auto copied = copy_new(data_folder / path, target); !copied)
            return fail(std::string(msg::could_not_back_up) + path + ": " + files::error_text(copied.error()));
        written.push_back(target);
    }
    // The originals may be replaced next: the copy must be on disk before that.
    return files::sync_files(written, data_folder);
}

}  // namespace tarnwick::backups
