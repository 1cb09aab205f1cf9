#include "extras/extras_install.hpp"

#include <cerrno>
#include <mutex>
#include <set>

#include "extras/extras_folder.hpp"
#include "shared/files.hpp"
#include "transfer/zip_reader.hpp"

namespace tarnwick::extras {

namespace fs = std::filesystem;
using transfer::ZipEntry;
using transfer::ZipReader;

namespace {

// Two installs at once would stage into the same folder and swap each other's halves in.
std::mutex& install_lock() {
    static std::mutex lock;
    return lock;
}

std::string sentence(std::string_view head, const Error& error) { return std::string(head) + files::error_text(error); }

struct Package {
    std::string root;                  // "" for the zip's top
    std::vector<std::size_t> files;    // indexes of the file entries under the root
    ExtrasManifest manifest;
};

Result<ZipReader> open_zip(std::span<const std::uint8_t> zip) {
    auto reader = ZipReader::open(zip);
    if (reader) return reader;
    const std::string& refusal = reader.error().message;
    if (refusal == transfer::msg::not_readable) return fail(std::string(msg::not_a_zip));
    if (refusal.starts_with(transfer::msg::unsafe_name_head)) return fail(std::string(msg::file_outside), refusal);
    return reader.error();
}

// Every file is inflated once, in the zip's order, before anything is written: a lying size or
// damaged data anywhere refuses the whole package.
Result<void> check_files(ZipReader& reader) {
    const auto& entries = reader.entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].is_folder) continue;
        if (entries[i].size > max_extras_file_bytes) return fail(std::string(msg::file_too_large));
        if (auto bytes = reader.read(i); !bytes) return fail(std::string(msg::zip_damaged_head) + bytes.error().message);
    }
    return {};
}

// The zip's top when it holds extras.json, else the folder of the first "<folder>/extras.json".
Result<std::string> find_root(const std::vector<ZipEntry>& entries) {
    for (const ZipEntry& entry : entries)
        if (!entry.is_folder && entry.name == manifest_name) return std::string();
    for (const ZipEntry& entry : entries) {
        if (entry.is_folder) continue;
        const std::size_t slash = entry.name.find('/');
        if (slash != std::string::npos && entry.name.substr(slash + 1) == manifest_name) return entry.name.substr(0, slash);
    }
    return fail(std::string(msg::no_manifest));
}

std::string relative_to_root(const std::string& name, const std::string& root) {
    return root.empty() ? name : name.substr(root.size() + 1);
}

bool lies_under(const std::string& name, const std::string& root) {
    return root.empty() || (name.size() > root.size() + 1 && name.starts_with(root) && name[root.size()] == '/');
}

Result<Package> read_package(ZipReader& reader) {
    if (auto checked = check_files(reader); !checked) return checked.error();
    const auto& entries = reader.entries();
    auto root = find_root(entries);
    if (!root) return root.error();
    Package package{*root, {}, {}};
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].is_folder && lies_under(entries[i].name, package.root)) package.files.push_back(i);
    const std::string manifest_path = package.root.empty() ? std::string(manifest_name)
                                                           : package.root + "/" + std::string(manifest_name);
    for (std::size_t i : package.files) {
        if (entries[i].name != manifest_path) continue;
        auto text = reader.read(i);
        if (!text) return fail(std::string(msg::zip_damaged_head) + text.error().message);
        switch (parse_extras_manifest(*text, package.manifest)) {
            case ManifestCheck::ok: return package;
            case ManifestCheck::not_json: return fail(std::string(msg::zip_manifest_not_valid));
            case ManifestCheck::not_from_tarnwick: return fail(std::string(msg::zip_manifest_not_from_tarnwick));
        }
    }
    return fail(std::string(msg::no_manifest));
}

// Writes the root's files into `staging`, a folder made afresh, each file and then each folder
// flushed, so the package renamed into place is on disk whole.
Result<void> stage(ZipReader& reader, const Package& package, const fs::path& staging) {
    (void)files::remove_tree(staging);   // a leftover of an install that was stopped
    if (auto made = files::make_folders(staging); !made.ok()) return fail(sentence(msg::write_failed_head, made.error()));
    std::set<fs::path> folders{staging};
    for (std::size_t i : package.files) {
        const fs::path path = staging / relative_to_root(reader.entries()[i].name, package.root);
        for (fs::path folder = path.parent_path(); folder != staging && folders.insert(folder).second;)
            folder = folder.parent_path();
        if (auto made = files::make_folders(path.parent_path()); !made.ok())
            return fail(sentence(msg::write_failed_head, made.error()));
        auto bytes = reader.read(i);
        if (!bytes) return fail(std::string(msg::zip_damaged_head) + bytes.error().message);
        // A new file in a new folder: never through a link, never over another entry.
        if (auto written = files::write_new(path, *bytes, true); !written.ok())
            return fail(sentence(msg::write_failed_head, written.error()));
    }
    for (const fs::path& folder : folders)
        if (auto synced = files::sync_folder(folder); !synced.ok()) return fail(sentence(msg::write_failed_head, synced.error()));
    return {};
}

// The old package moved aside and the new one renamed into its place, the old one put back when
// the second step fails. Used where the file system cannot swap two folders in one step.
Result<void> swap_by_renames(const fs::path& staging, const fs::path& target, const fs::path& old) {
    if (auto moved = files::rename_over(target, old); !moved.ok()) return fail(sentence(msg::replace_failed_head, moved.error()));
    if (auto placed = files::rename_over(staging, target); !placed.ok()) {
        (void)files::rename_over(old, target);
        return fail(sentence(msg::install_failed_head, placed.error()));
    }
    return {};
}

// Puts the staged package in place of the target. An existing package is swapped with the staged
// one in one step, so no moment (nor a crash) leaves the program without one; the old package
// then lies in `staging`.
Result<void> swap_in(const fs::path& staging, const fs::path& target) {
    const fs::path parent = target.parent_path();
    const fs::path old = parent / old_name;
    (void)files::remove_tree(old);
    const auto present = files::examine(target);
    if (!present.ok() && !files::is_missing(present)) return fail(sentence(msg::replace_failed_head, present.error()));
    if (!present.ok()) {
        if (auto placed = files::rename_over(staging, target); !placed.ok())
            return fail(sentence(msg::install_failed_head, placed.error()));
    } else if (auto swapped = files::exchange(staging, target); !swapped.ok()) {
        const int err = swapped.error().os_error;
        if (err != EINVAL && err != ENOSYS) return fail(sentence(msg::replace_failed_head, swapped.error()));
        if (auto moved = swap_by_renames(staging, target, old); !moved) return moved;
        (void)files::remove_tree(old);
    }
    // Flushed so a power loss does not bring the old package back. The new one is in place
    // already and whole on disk: a failed flush cannot make the install a failure any more.
    (void)files::sync_folder(parent);
    return {};
}

}  // namespace

Result<Installed> install_extras(const fs::path& target, std::span<const std::uint8_t> zip) {
    std::lock_guard hold(install_lock());
    auto reader = open_zip(zip);
    if (!reader) return reader.error();
    auto package = read_package(*reader);
    if (!package) return package.error();
    const fs::path parent = target.parent_path();
    if (const auto place = files::examine(parent); !place.ok() || !place->is_folder)
        return fail(std::string(msg::no_place));
    const fs::path staging = parent / staging_name;
    auto staged = stage(*reader, *package, staging);
    if (staged) staged = swap_in(staging, target);
    // On success `staging` holds the old package (or nothing); on failure the unused new one.
    (void)files::remove_tree(staging);
    if (!staged) return staged.error();
    return Installed{read_extras_status(target), package->manifest.name};
}

}  // namespace tarnwick::extras
