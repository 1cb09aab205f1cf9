/*
 * Works out the data folder by trying places in turn and falling through to the next when one
 * gives nothing. `default_data_folder` settles its choice once, by a real write beside the
 * executable, while `data_folder` reads the location files again at each call and so may answer
 * differently from one call to the next.
 */
#include "main/data_folder.hpp"

#include <cstdlib>

#include "shared/files.hpp"
#include "shared/os.hpp"
#include "shared/text.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> environment(const char* name) {
    const char* value = std::getenv(name);
    // An empty variable counts as unset, so a blank USERPROFILE lets HOME be tried.
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

std::optional<fs::path> location_in(const fs::path& folder) {
    const auto bytes = files::read_all(folder / location_file_name);
    // A file that cannot be read is treated like one that names nothing, and the search goes on.
    if (!bytes) return std::nullopt;
    return location_from_text(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace

fs::path folder_of_executable(const std::optional<fs::path>& executable) {
    if (!executable) return ".";
    fs::path parent = executable->parent_path();
    // A bare file name such as "app.exe" has an empty parent path.
    return parent.empty() ? fs::path(".") : parent;
}

fs::path exe_folder() { return folder_of_executable(executable_path()); }

fs::path profile_folder(const EnvLookup& env) {
    if (auto profile = env("USERPROFILE")) return *profile;
    if (auto home = env("HOME")) return *home;
    return ".";
}

fs::path choose_default_data_folder(const fs::path& exe_folder, const EnvLookup& env) {
    const fs::path probe = exe_folder / probe_file_name;
    // Writes an empty file, since only a real write shows whether the folder accepts one.
    const bool writable = files::write_all(probe, {}, false).ok();
    (void)files::remove_file(probe);   // whatever the write gave; a failure here changes nothing
    if (writable) return exe_folder;
    fs::path folder = profile_folder(env) / "Documents" / "Tarnwick";
    (void)files::make_folders(folder);   // commands that use it report their own file errors
    return folder;
}

const fs::path& default_data_folder() {
    static const fs::path folder = choose_default_data_folder(exe_folder(), environment);
    return folder;
}

std::optional<fs::path> location_from_text(std::string_view bytes) {
    if (!text::is_valid_utf8(bytes)) return std::nullopt;
    // White space goes first, or a line end after the closing quote would keep that quote from
    // being stripped. Spaces inside the quotes stay part of the path.
    std::string_view rest = text::trim_unicode_space(bytes);
    while (!rest.empty() && rest.front() == '"') rest.remove_prefix(1);
    while (!rest.empty() && rest.back() == '"') rest.remove_suffix(1);
    if (rest.empty()) return std::nullopt;
    return fs::path(std::string(rest));
}

fs::path data_folder_in(const fs::path& exe_folder, const fs::path& default_folder) {
    // The file beside the executable wins. The folder it names is returned without a check that it
    // exists.
    if (auto named = location_in(exe_folder)) return *named;
    if (auto named = location_in(default_folder)) return *named;
    return default_folder;
}

fs::path data_folder() { return data_folder_in(exe_folder(), default_data_folder()); }

}  // namespace tarnwick::main
