// Replacing the workspace with an imported one so that no moment leaves a mix of the two, even
// when the process ends half way. The import's files are first written into a staging folder
// (<data folder>/import.tmp/files) beside the before-import copy, both flushed to disk; a journal
// (import.tmp/journal.json) then records what moves where, and only after it is on disk do the
// files move into place. A failure while they move puts the old files back from the copy; an
// interrupted run is finished (or its putting back is finished) by `finish_interrupted_import`,
// which the program runs as it starts and before every export, import and copy.
// Callers hold the sign-in lock and the media lock.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/result.hpp"
#include "transfer/workspace_zip.hpp"

namespace tarnwick::transfer {

inline constexpr std::string_view staging_folder_name = "import.tmp";

namespace msg {
inline constexpr std::string_view import_put_back = "The import failed and your data was put back: ";
inline constexpr std::string_view import_not_finished = "An interrupted import could not be finished: ";
}

struct ImportDone {
    std::string backup;      // "backups/before-import-<stamp>" (with "-2", ... when taken)
    std::size_t files = 0;   // files written from the zip
};

/// Makes the before-import copy under `stamp` (see before_import_copy.hpp), then puts the zip's
/// accepted entries in place of the workspace files: workspace entries replace them, extra
/// entries are added where nothing of their path exists. Errors:
///  - before anything is replaced (the folder is as it was, the copy removed again): the errors
///    of looking at the folder, of the copy, "Could not create <path>: <cause>" and
///    "Could not write <path>: <cause>" while the files are staged, and
///    "An interrupted import could not be finished: <cause>";
///  - while files move: "The import failed and your data was put back: could not write <path>:
///    <cause>" (or "could not remove <path>: <cause>"); when putting back fails too, a sentence
///    saying so that names the before-import copy, whose files are then the data from before.
Result<ImportDone> replace_workspace(const std::filesystem::path& folder, WorkspaceZip& zip, std::string_view stamp);

/// Finishes what an interrupted import left: a journal that was written completes the move (or
/// the putting back it was in); anything from before its journal is removed. Nothing to do
/// (and no error) without import.tmp. Error: "An interrupted import could not be finished:
/// <cause>"; the folder is then left as it is for the next try.
Result<void> finish_interrupted_import(const std::filesystem::path& folder);

}  // namespace tarnwick::transfer
