// The extras package: an optional add-on (sample images, more templates, the background-removal
// model and its runtime) that lives in a folder named "extras" beside the program or in the
// default data folder, never in a data folder named by data-location.txt. This module finds
// that folder, reads its extras.json, installs packages from zips and serves the package's
// files to the page. It touches no data folder and needs nobody signed in.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace tarnwick::extras {

namespace fs = std::filesystem;

inline constexpr std::string_view folder_name = "extras";
inline constexpr std::string_view manifest_name = "extras.json";

/// Where the program is installed: the executable's folder and the default data folder.
struct InstallPlaces {
    fs::path exe_folder;
    fs::path default_data_folder;
};

/// The process-wide source of the two folders. The program sets it once at start; tests set
/// temporary folders. Change it only while no command runs. Unset, using it is a programmer
/// error.
std::function<InstallPlaces()>& install_places();

/// "extras" beside the executable when it holds a file extras.json, else "extras" in the default
/// data folder (which need not exist). Worked out again for every use.
fs::path extras_folder_in(const InstallPlaces& places);

/// `extras_folder_in` of `install_places()`.
fs::path extras_folder();

/// Where an install puts the package: "extras" in the default data folder, always.
fs::path extras_install_target(const InstallPlaces& places);

/// True for a relative path of plain names: parts separated by "/" or "\", none empty, "." or
/// "..", none holding a ":" (a drive or a stream on Windows) or a control character.
bool is_plain_relative_path(std::string_view relative);

/// The regular file `relative` names inside `folder`, reached through real folders only (no link
/// is followed, so the path cannot leave the folder); nothing for a path that is not plain
/// (`is_plain_relative_path`), that names a folder or a link, or that does not exist.
std::optional<fs::path> resolve_extras_file(const fs::path& folder, std::string_view relative);

}  // namespace tarnwick::extras
