// Where the program keeps its data: the executable's folder, the default data folder (worked out
// once per process) and the data folder that data-location.txt may name (worked out again for
// every command, so an edited file takes effect at the next one). None of these ever fails or
// creates the data folder; the commands that write create it and report their own errors.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::main {

inline constexpr std::string_view location_file_name = "data-location.txt";
inline constexpr std::string_view probe_file_name = ".tarnwick-write-test";

/// The running executable's folder; "." when its path cannot be had.
std::filesystem::path exe_folder();

/// Worked out on first use, then kept for the process (any thread; a second caller waits for the
/// first): `exe_folder` when a probe file can be written there, else
/// <profile>/Documents/Tarnwick, created if missing.
const std::filesystem::path& default_data_folder();

/// The folder named by data-location.txt beside the executable, else by the one in the default
/// data folder, else the default data folder.
std::filesystem::path data_folder();

// The same rules with their inputs passed in, for tests and for the functions above.

/// The folder of `executable`: its path without the last component, or "." when there is none.
std::filesystem::path folder_of_executable(const std::optional<std::filesystem::path>& executable);

/// Reads an environment variable; nothing when it is unset or empty.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

/// USERPROFILE, else HOME, else ".".
std::filesystem::path profile_folder(const EnvLookup& env);

/// The probe in `exe_folder` (written, then deleted whatever happened), then the fallback
/// <profile>/Documents/Tarnwick, created with its parents (an error there is ignored).
std::filesystem::path choose_default_data_folder(const std::filesystem::path& exe_folder,
                                                 const EnvLookup& env);

/// The path written in a data-location.txt of content `bytes`: nothing when the bytes are not
/// UTF-8 or nothing is left after trimming Unicode white space and then every leading and
/// trailing double quote. The rest is taken exactly as written (a relative path stays relative).
std::optional<std::filesystem::path> location_from_text(std::string_view bytes);

/// `data_folder` for the given executable and default folders.
std::filesystem::path data_folder_in(const std::filesystem::path& exe_folder,
                                     const std::filesystem::path& default_folder);

}  // namespace tarnwick::main
