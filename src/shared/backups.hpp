// The copies kept under <data folder>/backups before a file is replaced or deleted: one service
// for every module, so each layout below is made the same way. A copy is made only when it
// certainly does not exist yet (the first version replaced on a day is the one kept) and only
// from a file that exists; any failure only means no copy, and nothing here ever stops the save
// or deletion that asked for it. Every file operation goes through the file layer.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::backups {

/// How many characters of a day the dated folders and sealed copies keep ("2026-09-28").
inline constexpr std::size_t day_chars = 10;

/// The digits and "-" of a save's day, at most `day_chars` of them ("2026-10-03-and-more-99" ->
/// "2026-10-03").
std::string clean_day(std::string_view day);

/// backups/invoices-<every digit and "-" of day>.json: the plain workspace `workspace` before the
/// day's first save. Nothing for a day without digits or "-".
void keep_workspace_copy(const std::filesystem::path& data_folder, const std::filesystem::path& workspace,
                         std::string_view day);

/// backups/<clean day>/<file name of `file`>: a sealed data part or media index before the day's
/// first replacement. Nothing for an empty clean day.
void backup_once_per_day(const std::filesystem::path& data_folder, const std::filesystem::path& file,
                         std::string_view day);

/// backups/media/library-<clean day>.json: the plain media index before the day's first save.
void keep_media_index_copy(const std::filesystem::path& data_folder, const std::filesystem::path& index,
                           std::string_view day);

/// backups/media/<file name of `image`>: a deleted image as it was stored. True when that copy
/// exists afterwards (made now, or kept from before), so the image may go.
bool keep_deleted_image(const std::filesystem::path& data_folder, const std::filesystem::path& image);

/// Which form of a template package a copy keeps.
enum class TemplateForm {
    zip,      // backups/templates/<id>-<every digit and "-" of day>.zip
    sealed,   // backups/templates/<id>-<clean day>.bin, the sealed file as it is
};

/// The version of template `id` at `source` before the day's first save or deletion. Nothing for
/// an id that is no template id or a day that keeps no character.
void keep_template_copy(const std::filesystem::path& data_folder, const std::filesystem::path& source,
                        std::string_view id, std::string_view day, TemplateForm form);

// The before-import copy differs from the copies above in one way: the import that asks for it
// must not go on without it, so its failures are errors.

/// What a before-import copy's folder name begins with; the stamp follows.
inline constexpr std::string_view before_import_prefix = "backups/before-import-";

namespace msg {
/// Followed by the file's path relative to the data folder, ": " and the cause.
inline constexpr std::string_view could_not_back_up = "Could not back up ";
}

/// "backups/before-import-<stamp>" when nothing of that name exists in `data_folder`, else the
/// same followed by "-2", "-3", ...: the first that is free, so a copy never replaces an earlier
/// one. "Could not read <path>: <cause>" when looking fails.
Result<std::string> free_before_import_name(const std::filesystem::path& data_folder, std::string_view stamp);

/// Copies each of `paths` (relative to `data_folder`) to <data folder>/<copy_name>/<path>, each
/// as a new file, and flushes the copies and their folders to disk. Errors: "Could not create
/// <folder>: <cause>", "Could not back up <path>: <cause>", "Could not write <path>: <cause>"
/// (the flush). The caller removes a copy that failed part way.
Result<void> keep_before_import_copy(const std::filesystem::path& data_folder, const std::vector<std::string>& paths,
                                     std::string_view copy_name);

}  // namespace tarnwick::backups
