// Reading a zip that is to replace the workspace: the whole archive is checked (names, links,
// sizes, every entry inflated against its checksum) and its vault.json read before anything is
// written, and each entry is sorted into what the import writes and what it skips. Nothing here
// touches the data folder.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "transfer/zip_reader.hpp"

namespace tarnwick::transfer {

/// Far more entries than a real workspace export holds; the most the zip format has without its
/// 64-bit extension.
inline constexpr std::size_t max_import_entries = 65'535;
inline constexpr std::uint64_t max_import_entry_bytes = 536'870'912;     // 512 MiB
inline constexpr std::uint64_t max_import_total_bytes = 2'147'483'648;   // 2 GiB

namespace msg {
inline constexpr std::string_view import_too_large = "The zip is too large to import.";
inline constexpr std::string_view no_vault_json = "This is not an encrypted workspace: it has no vault.json.";
inline constexpr std::string_view vault_not_ours = "This is not an encrypted workspace: its vault.json is not from Tarnwick.";
inline constexpr std::string_view workspace_newer = "This workspace was exported by a newer version of Tarnwick.";
}

/// Where the import puts an entry of this (normalised) path:
///  workspace: vault.json; data/<x>.bin, log/<x>.log, media/<library file>, templates/<x>.bin
///    (exactly two parts each); these replace the workspace;
///  extra: backups/... at any depth, Invoices/... and Documents/... ending in ".pdf" at any
///    depth; written only where nothing of that path exists;
///  skip: everything else (invoices.json, plain template zips, thumbnails, the manifest, ...).
enum class Placement { skip, workspace, extra };
Placement place_entry(std::string_view path);

struct AcceptedEntry {
    std::size_t index = 0;   // in the reader's entries
    std::string path;
    Placement place = Placement::workspace;
};

struct WorkspaceZip {
    ZipReader reader;
    std::vector<AcceptedEntry> accepted;   // in the zip's order
    json::Json people;                     // `people_names` of the vault.json
};

/// The "name" of each element of a JSON list (null for an element without a text name); an
/// empty list for anything that is not a list.
json::Json people_names(const json::Json& people);

/// Checks `zip` (which must outlive the answer). Errors, in the order they are looked for: the
/// zip reader's sentences (not a zip, too many entries, unsafe names, links, duplicates);
/// "The zip is too large to import." (an entry over 512 MiB or more than 2 GiB in all);
/// the reader's damaged and lying-size sentences; "This is not an encrypted workspace: it has no
/// vault.json." (none, or not JSON); "This is not an encrypted workspace: its vault.json is not
/// from Tarnwick." (another "format"); "This workspace was exported by a newer version of
/// Tarnwick." ("version" other than the whole number 1); "This workspace is incomplete: it has
/// no <path>." (a data part that its vault.json names is not in the zip).
Result<WorkspaceZip> read_workspace_zip(std::span<const std::uint8_t> zip);

}  // namespace tarnwick::transfer
