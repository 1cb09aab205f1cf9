#include "transfer/workspace_files.hpp"

#include <algorithm>
#include <set>

#include "media/media_paths.hpp"
#include "shared/files.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_template_stem = 80;

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return ascii_lower(x) == ascii_lower(y); });
}

bool is_id_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The regular files directly in <folder>/<sub> that `keep` accepts, as "<sub>/<name>".
Result<void> add_files_in(const fs::path& folder, std::string_view sub, bool (*keep)(std::string_view),
                          std::vector<std::string>& out) {
    const fs::path path = folder / sub;
    auto listing = files::list_folder(path);
    if (!listing.ok()) {
        if (files::is_missing(listing.err)) return {};
        return fail(files::could_not("read", path, listing.err));
    }
    for (const files::Named& entry : listing.value)
        if (entry.is_file && keep(entry.name)) out.push_back(std::string(sub) + "/" + entry.name);
    return {};
}

bool is_data_part(std::string_view name) { return has_extension(name, "bin"); }
bool is_log_file(std::string_view name) { return has_extension(name, "log"); }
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
    const std::string_view stem = name.substr(0, name.rfind('.'));
    return !stem.empty() && stem.size() <= max_template_stem && std::all_of(stem.begin(), stem.end(), is_id_character);
}

Result<std::vector<std::string>> workspace_files(const fs::path& folder) {
    std::vector<std::string> out;
    for (std::string_view top : {"vault.json", "invoices.json"}) {
        auto entry = files::examine(folder / top);
        if (entry.ok() && entry.value.is_file) out.emplace_back(top);
        else if (!entry.ok() && !files::is_missing(entry.err))
            return fail(files::could_not("read", folder / top, entry.err));
    }
    if (auto r = add_files_in(folder, "data", is_data_part, out); !r) return r.error();
    if (auto r = add_files_in(folder, "log", is_log_file, out); !r) return r.error();
    if (auto r = add_files_in(folder, "templates", is_any_template, out); !r) return r.error();
    if (auto r = add_files_in(folder, "media", is_library_file, out); !r) return r.error();
    return out;
}

Result<void> remove_tree(const fs::path& folder) {
    auto listing = files::list_folder(folder);
    if (!listing.ok()) {
        if (files::is_missing(listing.err)) return {};
        return fail(files::could_not("delete", folder, listing.err));
    }
    Result<void> first;
    auto note = [&first](Result<void> r) {
        if (!r && first) first = std::move(r);
    };
    for (const files::Named& entry : listing.value) {
        const fs::path path = folder / entry.name;
        if (entry.is_folder) {
            note(remove_tree(path));
        } else if (auto removed = files::remove_file(path); !removed.ok() && !files::is_missing(removed.err)) {
            note(fail(files::could_not("delete", path, removed.err)));
        }
    }
    if (auto removed = files::remove_folder(folder); !removed.ok() && !files::is_missing(removed.err))
        note(fail(files::could_not("delete", folder, removed.err)));
    return first;
}

Result<void> sync_files(const std::vector<fs::path>& paths, const fs::path& root) {
    std::set<fs::path> folders;
    for (const fs::path& path : paths) {
        if (auto synced = files::sync_file(path); !synced.ok()) return fail(files::could_not("write", path, synced.err));
        for (fs::path folder = path.parent_path(); folders.insert(folder).second && folder != root;) {
            if (!folder.has_relative_path() || folder.parent_path() == folder) break;
            folder = folder.parent_path();
        }
    }
    for (const fs::path& folder : folders)
        if (auto synced = files::sync_folder(folder); !synced.ok())
            return fail(files::could_not("write", folder, synced.err));
    return {};
}

}  // namespace tarnwick::transfer
