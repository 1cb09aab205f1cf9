// Installing an extras package from a zip. Every entry is checked and inflated before anything is
// written (the zip reader refuses escaping names, links, too many entries and sizes that lie);
// the package is written into a fresh folder beside the target and swapped in, so the installed
// package is the old one or the new one at every moment, never a mix. One install runs at a time
// in the process; a second one waits for the first.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "extras/extras_manifest.hpp"
#include "shared/result.hpp"

namespace tarnwick::extras {

namespace msg {
inline constexpr std::string_view not_a_zip = "This file is not a zip.";
inline constexpr std::string_view zip_damaged_head = "The zip is damaged: ";
inline constexpr std::string_view file_outside = "The zip has a file outside its folder, so it is not installed.";
inline constexpr std::string_view file_too_large = "A file in the zip is too large.";
inline constexpr std::string_view no_manifest = "This zip has no extras.json: it is not an Tarnwick extras package.";
inline constexpr std::string_view zip_manifest_not_valid = "extras.json in the zip is not valid.";
inline constexpr std::string_view zip_manifest_not_from_tarnwick = "extras.json in the zip is not from Tarnwick.";
inline constexpr std::string_view no_place = "No place for the extras.";
inline constexpr std::string_view write_failed_head = "Could not write the extras: ";
inline constexpr std::string_view replace_failed_head = "Could not replace the extras: ";
inline constexpr std::string_view install_failed_head = "Could not install the extras: ";
}

/// Each file of a package may unpack to at most 2 GiB.
inline constexpr std::uint64_t max_extras_file_bytes = 2147483648ull;

inline constexpr std::string_view staging_name = "extras.installing";
inline constexpr std::string_view old_name = "extras.old";

/// What an install did: the status of the installed folder (as `read_extras_status`) and the
/// package's name for the activity entry.
struct Installed {
    Json status;
    std::string name;
};

/// Installs the package in `zip` as the folder `target` (its parent must exist). The package's
/// root is the zip's top when it holds extras.json, else the folder of the first "<folder>/
/// extras.json"; only files under the root are installed, at their path below it. Errors, one
/// sentence each, with the installed package left as it was: "This file is not a zip.", "The zip
/// has a file outside its folder, so it is not installed.", the zip reader's own sentence for
/// links, encrypted or duplicate entries, too many entries and too large a total, "A file in the
/// zip is too large.", "The zip is damaged: ..." (bad data, sizes that lie), "This zip has no
/// extras.json: ...", "extras.json in the zip is not
/// valid.", "extras.json in the zip is not from Tarnwick.", "No place for the extras.", "Could not
/// write the extras: ...", "Could not replace the extras: ...", "Could not install the extras:
/// ...". Runs on a worker thread; holds the install lock throughout.
Result<Installed> install_extras(const std::filesystem::path& target, std::span<const std::uint8_t> zip);

}  // namespace tarnwick::extras
