/*
 * Decides which extras folder is in use and turns names into paths inside it. A package beside the
 * program wins over the one in the default data folder, and the choice is made afresh at each
 * call. Names are first checked as text, then walked on disk one part at a time.
 */
#include "extras/extras_folder.hpp"

#include "shared/files.hpp"
#include "shared/result.hpp"

namespace tarnwick::extras {

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

bool holds_file(const fs::path& path) {
    const auto entry = files::examine(path);
    return entry.ok() && entry->is_file;
}

}  // namespace

std::function<InstallPlaces()>& install_places() {
    static std::function<InstallPlaces()> source = []() -> InstallPlaces {
        broken_invariant("the install places of the extras were never set");
    };
    return source;
}

fs::path extras_folder_in(const InstallPlaces& places) {
    const fs::path beside = places.exe_folder / folder_name;
    // The folder alone does not count: without a manifest file in it, the data folder is used.
    if (holds_file(beside / manifest_name)) return beside;
    return extras_install_target(places);
}

fs::path extras_folder() { return extras_folder_in(install_places()()); }

fs::path extras_install_target(const InstallPlaces& places) { return places.default_data_folder / folder_name; }

bool is_plain_relative_path(std::string_view relative) {
    if (relative.empty()) return false;
    std::size_t start = 0;
    // The `<=` gives a trailing separator one more round: for "a/" `start` reaches 2, the part is
    // empty and the path is refused.
    while (start <= relative.size()) {
        std::size_t end = start;
        while (end < relative.size() && !is_separator(relative[end])) ++end;
        const std::string_view part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        for (const unsigned char c : part)
            if (c < 0x20 || c == 0x7f || c == ':') return false;
        start = end + 1;
    }
    return true;
}

std::optional<fs::path> resolve_extras_file(const fs::path& folder, std::string_view relative) {
    if (!is_plain_relative_path(relative)) return std::nullopt;
    fs::path path = folder;
    std::size_t start = 0;
    while (true) {
        std::size_t end = start;
        while (end < relative.size() && !is_separator(relative[end])) ++end;
        path /= std::string(relative.substr(start, end - start));
        // Examined without following links: every step must be a real folder, the last a file.
        const auto entry = files::examine(path);
        if (!entry.ok()) return std::nullopt;
        // The last part must be a file and each earlier one a folder; `end` moves forward every
        // round, so the loop ends here at the latest.
        if (end == relative.size()) return entry->is_file ? std::optional<fs::path>(path) : std::nullopt;
        if (!entry->is_folder) return std::nullopt;
        start = end + 1;
    }
}

}  // namespace tarnwick::extras
