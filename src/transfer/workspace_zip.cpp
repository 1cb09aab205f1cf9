/*
 * Turns the bytes of a zip into a WorkspaceZip, refusing it at the first check that fails.
 * read_workspace_zip drives the rest in a fixed order: open, declared sizes, full inflation,
 * vault.json, sorting by place_entry, and last the parts that vault.json names, since that test
 * needs the sorted list. The accepted entries carry indices into the reader, so list and reader
 * must travel together.
 */
#include "transfer/workspace_zip.hpp"

#include <algorithm>
#include <set>

#include "media/media_paths.hpp"
#include "transfer/workspace_files.hpp"
#include "vault/keys.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;
using json::Json;

namespace {

// The views point into `path`, which must outlive them. Even an empty path gives one (empty) part,
// so a caller may take front() without a test.
std::vector<std::string_view> split_path(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

Result<void> check_sizes(const std::vector<ZipEntry>& entries) {
    std::uint64_t total = 0;
    for (const ZipEntry& entry : entries) {
        // `total` never passes the cap, so the subtraction cannot wrap, whereas adding a huge
        // declared size to it could. With 2,000,000,000 bytes counted, 147,483,648 are left, and
        // an entry of 147,483,649 is refused.
        if (entry.size > max_import_entry_bytes || entry.size > max_import_total_bytes - total)
            return fail(std::string(msg::import_too_large));
        total += entry.size;
    }
    return {};
}

Result<Json> read_vault_entry(ZipReader& reader) {
    const auto& entries = reader.entries();
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [](const ZipEntry& e) { return !e.is_folder && e.name == "vault.json"; });
    if (found == entries.end()) return fail(std::string(msg::no_vault_json));
    auto bytes = reader.read(static_cast<std::size_t>(found - entries.begin()));
    if (!bytes) return bytes.error();
    // Parsed without exceptions: a syntax error gives a discarded value, tested next.
    Json vault = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (vault.is_discarded()) return fail(std::string(msg::no_vault_json));
    if (!vault.is_object() || json::json_get_str(vault, "format") != vault::vault_format)
        return fail(std::string(msg::vault_not_ours));
    // Only the integer 1 passes; 1.0 and "1" get the same sentence as 2.
    const auto version = vault.find("version");
    if (version == vault.end() || !version->is_number_integer() || *version != 1)
        return fail(std::string(msg::workspace_newer));
    return vault;
}

// Every part the vault names must come along: without it the imported folder would open with
// that issuer's records silently missing, and the next save would drop them for good.
Result<void> check_parts_present(const Json& vault, const std::vector<AcceptedEntry>& accepted) {
    std::set<std::string> present;
    for (const AcceptedEntry& entry : accepted) present.insert(entry.path);
    std::vector<std::string> needed{"shared"};
    for (const std::string& id : vault::vault_issuer_ids(vault)) needed.push_back("issuer:" + id);
    for (const std::string& key_name : needed) {
        // An empty folder makes the path relative, and generic_string gives it "/" separators, so
        // it can be compared with an entry's normalised path.
        const std::string path = vault::data_part_path(fs::path(), key_name).generic_string();
        if (!present.contains(path)) return fail("This workspace is incomplete: it has no " + path + ".");
    }
    return {};
}

}  // namespace

Placement place_entry(std::string_view path) {
    const auto parts = split_path(path);
    const std::string_view top = parts.front();
    if (parts.size() == 1) return top == "vault.json" ? Placement::workspace : Placement::skip;
    if (top == "backups") return Placement::extra;
    if (top == "Invoices" || top == "Documents") return has_extension(parts.back(), "pdf") ? Placement::extra : Placement::skip;
    // From here on the depth is fixed: "data/x.bin" has two parts and goes on, "data/old/x.bin"
    // has three and is skipped.
    if (parts.size() != 2) return Placement::skip;
    const std::string_view name = parts[1];
    const bool keep = (top == "data" && has_extension(name, "bin")) || (top == "log" && has_extension(name, "log")) ||
                      (top == "media" && media::is_media_file(fs::path(name))) ||
                      (top == "templates" && is_template_file(name, true));
    return keep ? Placement::workspace : Placement::skip;
}

Json people_names(const Json& people) {
    Json names = Json::array();
    if (!people.is_array()) return names;
    for (const Json& person : people) {
        const auto name = person.is_object() ? person.find("name") : person.end();
        // A null keeps the place of a person without a text name, so names[i] still belongs to
        // people[i].
        names.push_back(person.is_object() && name != person.end() && name->is_string() ? *name : Json());
    }
    return names;
}

Result<WorkspaceZip> read_workspace_zip(std::span<const std::uint8_t> zip) {
    // The reader's own total is not capped here: the import's caps below have their own sentence.
    auto reader = ZipReader::open(zip, {max_import_entries, UINT64_MAX});
    if (!reader) return reader.error();
    // Must come before the inflating: read() refuses data beyond the declared size, so capping the
    // declared sizes caps the real ones too.
    if (auto sizes = check_sizes(reader->entries()); !sizes) return sizes.error();
    // Every entry inflated against its checksum before anything is written.
    if (auto verified = reader->verify_all(); !verified) return verified.error();
    auto vault = read_vault_entry(*reader);
    if (!vault) return vault.error();
    std::vector<AcceptedEntry> accepted;
    const auto& entries = reader->entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].is_folder) continue;
        const Placement place = place_entry(entries[i].name);
        if (place != Placement::skip) accepted.push_back({i, entries[i].name, place});
    }
    if (auto parts = check_parts_present(*vault, accepted); !parts) return parts.error();
    Json people = people_names(vault->contains("people") ? (*vault)["people"] : Json());
    // Moving the reader does not disturb `accepted`, which holds copied paths and plain indices,
    // no pointers into the entries.
    return WorkspaceZip{std::move(*reader), std::move(accepted), std::move(people)};
}

}  // namespace tarnwick::transfer
