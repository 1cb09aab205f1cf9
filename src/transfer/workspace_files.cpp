/*
 * Picks out by place and name the files that form a workspace, and deletes folder trees. The name
 * tests build on each other: the extension test looks past the last dot, the template test adds a
 * check of the stem, and one-argument wrappers let the folder listing take them as filters.
 * Listing goes one level deep and stops at its first error, while deletion recurses and carries
 * on.
 */
#include "transfer/workspace_files.hpp"

#include <algorithm>

#include "media/media_paths.hpp"
#include "shared/files.hpp"
#include "shared/template_paths.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;

namespace {

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    // The sizes must match first: std::equal reads as many characters of `b` as `a` has, and would
    // run past a shorter `b`.
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

// The regular files directly in <folder>/<sub> that `keep` accepts, as "<sub>/<name>".
Result<void> add_files_in(const fs::path& folder, std::string_view sub, bool (*keep)(std::string_view),
                          std::vector<std::string>& out) {
    const fs::path path = folder / sub;
    auto listing = files::list_folder(path);
    // A missing folder is also a failed listing, so this test has to come before the general one.
    if (files::is_missing(listing)) return {};
    if (!listing) return listing.error();
    for (const files::Named& entry : *listing)
        if (entry.is_file && keep(entry.name)) out.push_back(std::string(sub) + "/" + entry.name);
    return {};
}

bool is_data_part(std::string_view name) { return has_extension(name, "bin"); }
bool is_log_file(std::string_view name) { return has_extension(name, "log"); }
// Both forms count, because the list is made without knowing whether the folder is protected.
bool is_any_template(std::string_view name) { return is_template_file(name, true) || is_template_file(name, false); }
bool is_library_file(std::string_view name) { return media::is_media_file(fs::path(name)); }

}  // namespace

bool has_extension(std::string_view name, std::string_view extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos) return false;
    return same_ignoring_case(name.substr(dot + 1), extension);
}

bool is_template_file(std::string_view name, bool sealed) {
    if (!has_extension(name, sealed ? "bin" : "zip")) return false;
    // The extension test has already found a dot, so rfind succeeds; "a.b.zip" leaves the stem
    // "a.b", which is refused for its dot.
    return templates::is_valid_id(name.substr(0, name.rfind('.')));
}

// An import copies exactly these files before moving new ones over them, so a file left out here
// could be overwritten with no copy kept.
Result<std::vector<std::string>> workspace_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (std::string_view top : {"vault.json", "invoices.json"}) {
        auto entry = files::examine(folder / top);
        if (entry && entry->is_file) out.emplace_back(top);
        else if (!entry && !files::is_missing(entry)) return entry.error();
    }
    if (auto r = add_files_in(folder, "data", is_data_part, out); !r) return r.error();
    if (auto r = add_files_in(folder, "log", is_log_file, out); !r) return r.error();
    if (auto r = add_files_in(folder, "templates", is_any_template, out); !r) return r.error();
    if (auto r = add_files_in(folder, "media", is_library_file, out); !r) return r.error();
    return out;
}

Result<void> remove_tree(const fs::path& folder) {
    auto listing = files::list_folder(folder);
    if (files::is_missing(listing)) return {};
    if (!listing) return fail(files::could_not("delete", folder, listing.error()));
    Result<void> first;
    // Keeps the earliest failure only; successes and later failures leave `first` as it is.
    auto note = [&first](Result<void> r) {
        if (!r && first) first = std::move(r);
    };
    for (const files::Named& entry : *listing) {
        const fs::path path = folder / entry.name;
        if (entry.is_folder) {
            note(remove_tree(path));
        } else if (auto removed = files::remove_file(path); !files::is_missing(removed)) {
            note(std::move(removed));
        }
    }
    // Runs last because the folder must be empty by now. If a child could not be deleted, that
    // earlier error is the one returned.
    if (auto removed = files::remove_folder(folder); !files::is_missing(removed)) note(std::move(removed));
    return first;
}

}  // namespace tarnwick::transfer
