#include "transfer/data_export.hpp"

#include <set>
#include <vector>

#include "media/media_paths.hpp"
#include "media/media_store.hpp"
#include "shared/files.hpp"
#include "shared/template_paths.hpp"
#include "shared/text.hpp"
#include "transfer/workspace_files.hpp"
#include "transfer/zip_writer.hpp"
#include "vault/folder_state.hpp"
#include "vault/rights.hpp"
#include "vault/template_store.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;
using json::Json;

namespace {

constexpr std::string_view exports_folder_name = "Exports";
constexpr std::string_view manifest_name = "tarnwick-export.json";

using Filter = bool (*)(std::string_view name);

bool any_file(std::string_view) { return true; }
bool bin_file(std::string_view name) { return has_extension(name, "bin"); }
bool log_file(std::string_view name) { return has_extension(name, "log"); }
bool pdf_file(std::string_view name) { return has_extension(name, "pdf"); }
bool sealed_template(std::string_view name) { return is_template_file(name, true); }
bool plain_template(std::string_view name) { return is_template_file(name, false); }
bool library_file(std::string_view name) { return media::is_media_file(fs::path(name)); }

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

bool only_white_space(std::string_view text) { return text::trim_unicode_space(text).empty(); }

// The regular files of `folder` that `keep` accepts, added as <prefix><name>; with `deep`, the
// folders below too. A link is neither file nor folder here, so the walk never leaves the tree
// and a link loop costs nothing. A folder that does not exist adds nothing; any other failure to
// look is an error, so an export never lacks files without saying so.
Result<void> add_folder(ZipWriter& zip, const fs::path& folder, const std::string& prefix, Filter keep, bool deep) {
    auto top = files::examine(folder);
    if (files::is_missing(top)) return {};
    if (!top) return top.error();
    if (!top->is_folder) return {};
    auto listing = files::list_folder(folder);
    if (!listing) return listing.error();
    for (const files::Named& entry : *listing) {
        if (!text::is_valid_utf8(entry.name)) continue;
        const fs::path path = folder / entry.name;
        if (entry.is_folder && deep) {
            if (auto added = add_folder(zip, path, prefix + entry.name + "/", keep, deep); !added) return added;
            continue;
        }
        if (!entry.is_file || entry.name.ends_with(".tmp") || !keep(entry.name)) continue;
        auto found = files::examine(path);
        if (!found) return found.error();
        if (auto added = zip.add_file(prefix + entry.name, path, found->size_bytes); !added) return added;
    }
    return {};
}

Result<void> add_pdfs(ZipWriter& zip, const fs::path& folder) {
    for (std::string_view sub : {"Invoices", "Documents"})
        if (auto added = add_folder(zip, folder / sub, std::string(sub) + "/", pdf_file, true); !added) return added;
    return {};
}

// A top-level file read whole now; one that cannot be read, or is no plain file (a link), is
// left out.
Result<void> add_if_readable(ZipWriter& zip, const fs::path& folder, std::string_view name) {
    if (auto entry = files::examine(folder / name); !entry || !entry->is_file) return {};
    auto bytes = files::read_all(folder / name);
    if (!bytes) return {};
    return zip.add_bytes(std::string(name), std::move(*bytes));
}

Result<void> add_workspace(ZipWriter& zip, const fs::path& folder, const ExportRequest& request, bool is_protected) {
    if (auto r = add_if_readable(zip, folder, "vault.json"); !r) return r;
    if (!is_protected)
        if (auto r = add_if_readable(zip, folder, "invoices.json"); !r) return r;
    if (is_protected) {
        if (auto r = add_folder(zip, folder / "data", "data/", bin_file, true); !r) return r;
        if (auto r = add_folder(zip, folder / "log", "log/", log_file, true); !r) return r;
    }
    if (auto r = add_folder(zip, folder / "templates", "templates/", is_protected ? sealed_template : plain_template, false); !r)
        return r;
    if (auto r = add_folder(zip, folder / "media", "media/", library_file, false); !r) return r;
    if (request.backups)
        if (auto r = add_folder(zip, folder / "backups", "backups/", any_file, true); !r) return r;
    if (request.pdfs)
        if (auto r = add_pdfs(zip, folder); !r) return r;
    return {};
}

// The workspace data as the person sees it; the text of invoices.json in a plain folder. Only a
// file that does not exist is empty: one that cannot be read would give a copy that looks
// complete and holds nothing.
Result<std::string> readable_data(const fs::path& folder, const vault::SignInState* state) {
    std::string text;
    if (state) {
        auto loaded = vault::load_data_protected(folder, *state);
        if (!loaded) return loaded.error();
        text = std::move(*loaded);
    } else {
        const fs::path path = folder / "invoices.json";
        auto content = files::read_all_text(path);
        if (content) text = std::move(*content);
        else if (!files::is_missing(content)) return content.error();
    }
    return only_white_space(text) ? std::string(empty_data_text) : text;
}

Result<void> add_readable_templates(ZipWriter& zip, const fs::path& folder, const vault::SignInState* state) {
    if (state) {
        auto ids = vault::list_sealed_templates(folder);
        if (!ids) return ids.error();
        for (const std::string& id : *ids) {
            auto sealed = files::examine(templates::sealed_template_path(folder, id));
            const std::uint64_t size = sealed ? sealed->size_bytes : 0;
            auto make = [folder, state, id]() { return vault::read_sealed_template(folder, *state, id); };
            if (auto r = zip.add_made("templates/" + id + ".zip", make, size); !r) return r;
        }
        return {};
    }
    const fs::path template_folder = templates::template_folder_in(folder);
    auto listing = files::list_folder(template_folder);
    if (files::is_missing(listing)) return {};
    if (!listing) return listing.error();
    std::set<std::string> taken;
    for (const files::Named& entry : *listing) {
        if (!entry.is_file || !plain_template(entry.name)) continue;
        // "a.zip" and "a.ZIP" would be one entry twice.
        const std::string name = "templates/" + entry.name.substr(0, entry.name.rfind('.')) + ".zip";
        if (!taken.insert(name).second) continue;
        const fs::path path = template_folder / entry.name;
        auto found = files::examine(path);
        if (!found) return found.error();
        if (auto r = zip.add_file(name, path, found->size_bytes); !r) return r;
    }
    return {};
}

// The visible images that can be read, with their index. Each picture is read once here to
// learn whether it goes in, and again when the zip is written, so only one is in memory at a
// time.
Result<void> add_readable_images(ZipWriter& zip, const fs::path& folder, const vault::SignInState* state) {
    const media::MediaContext context{folder, state};
    auto records = media::media_list_records(context);
    if (!records) return records.error();
    Json listed = Json::array();
    std::vector<std::pair<std::string, media::ScopedRecord>> images;
    std::set<std::string> taken;
    for (media::ScopedRecord& found : *records) {
        // Only the library's own ids and extensions become names: an index edited by hand names
        // nothing outside media/.
        if (!media::media_item_path(folder, found.record, false)) continue;
        const std::string name =
            "media/" + json::json_get_str(found.record, "id") + "." + json::json_get_str(found.record, "ext");
        if (taken.contains(name) || !media::media_read_image(context, found)) continue;
        taken.insert(name);
        listed.push_back(media::media_record_json(found.record, found.scope));
        images.emplace_back(name, std::move(found));
    }
    if (images.empty()) return {};
    const Json library{{"images", std::move(listed)}, {"version", 1}};
    if (auto r = zip.add_bytes("media/library.json", bytes_of(json::dump_indented(library, 2))); !r) return r;
    for (auto& image : images) {
        const auto size = image.second.record.value("size", Json(0));
        auto make = [context, found = std::move(image.second)]() { return media::media_read_image(context, found); };
        if (auto r = zip.add_made(image.first, make, size.is_number_unsigned() ? size.get<std::uint64_t>() : 0); !r)
            return r;
    }
    return {};
}

bool readable_gets_pdfs(const ExportRequest& request, const vault::SignInState* state) {
    if (!request.pdfs) return false;
    // PDF file names do not say reliably whose they are: only someone who sees every issuer.
    return !state || vault::signin_is_admin(*state) || state->all_issuers;
}

Result<void> add_readable(ZipWriter& zip, const fs::path& folder, const vault::SignInState* state, bool pdfs) {
    auto text = readable_data(folder, state);
    if (!text) return text.error();
    if (auto r = zip.add_bytes("invoices.json", bytes_of(*text)); !r) return r;
    if (auto r = add_readable_templates(zip, folder, state); !r) return r;
    if (auto r = add_readable_images(zip, folder, state); !r) return r;
    if (pdfs)
        if (auto r = add_pdfs(zip, folder); !r) return r;
    return {};
}

// Zips of ours left by an export that was stopped (the process ended): a readable one holds
// decrypted data. Exports run one at a time under the caller's locks.
void remove_left_temporaries(const fs::path& exports) {
    auto listing = files::list_folder(exports);
    if (!listing) return;
    for (const files::Named& entry : *listing)
        if (entry.is_file && entry.name.starts_with("Tarnwick ") && entry.name.ends_with(".zip.tmp"))
            (void)files::remove_file(exports / entry.name);
}

// Into place: renamed over an older zip of the name, the folder flushed. Whatever fails, the
// temporary file goes.
Result<void> move_into_place(const fs::path& temp, const fs::path& target) {
    if (auto moved = files::rename_over(temp, target); !moved) {
        if (!files::remove_file(temp)) (void)files::remove_file(temp);
        return fail(files::could_not("save", target, moved.error()));
    }
    if (auto synced = files::sync_folder(target.parent_path()); !synced) {
        (void)files::remove_file(target);
        return fail(files::could_not("save", target, synced.error()));
    }
    return {};
}

}  // namespace

bool is_readable_kind(std::string_view kind) { return kind == "readable"; }

std::string export_file_name(std::string_view kind, std::string_view stamp) {
    return std::string("Tarnwick ") + (is_readable_kind(kind) ? "readable copy" : "workspace") + " " +
           text::clean_stamp(stamp) + ".zip";
}

std::string make_export_manifest(bool readable, bool is_protected, std::uint64_t created, const Json& extra) {
    Json manifest{{"created", created},
                  {"format", "tarnwick-export"},
                  {"kind", readable ? "readable" : "workspace"},
                  {"protected", is_protected},
                  {"version", 1}};
    manifest.update(extra);
    return json::dump_indented(manifest, 2);
}

Result<ExportDone> build_export(const fs::path& folder, const vault::SignInState* state, const ExportRequest& request,
                                std::uint64_t now) {
    const bool readable = is_readable_kind(request.kind);
    const bool is_protected = vault::vault_exists(folder);
    if (is_protected && readable && !state) return fail(std::string(media::msg::locked));
    ExportDone done;
    done.file_name = export_file_name(request.kind, request.stamp);
    const fs::path exports = folder / exports_folder_name;
    done.path = exports / done.file_name;
    if (auto made = files::make_folders(exports); !made) return made.error();
    remove_left_temporaries(exports);
    const fs::path temp = files::temp_path(done.path, files::TempName::appended);
    auto zip = ZipWriter::create(temp, now);
    if (!zip) return zip.error();
    done.pdfs = readable ? readable_gets_pdfs(request, is_protected ? state : nullptr) : request.pdfs;
    const Json extra = readable ? Json{{"pdfs", done.pdfs}} : Json{{"backups", request.backups}, {"pdfs", request.pdfs}};
    const std::string manifest = make_export_manifest(readable, readable ? false : is_protected, now, extra);
    if (auto r = zip->add_bytes(std::string(manifest_name), bytes_of(manifest)); !r) return r.error();
    const vault::SignInState* reader = is_protected ? state : nullptr;
    auto added = readable ? add_readable(*zip, folder, reader, done.pdfs) : add_workspace(*zip, folder, request, is_protected);
    if (!added) return added.error();   // the writer removes its file
    done.files = zip->entry_count();
    if (auto finished = zip->finish(); !finished) return finished.error();
    if (auto placed = move_into_place(temp, done.path); !placed) return placed.error();
    return done;
}

}  // namespace tarnwick::transfer
