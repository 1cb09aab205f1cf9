#include "vault/switch_on.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <utility>

#include "shared/clock.hpp"
#include "shared/files.hpp"
#include "shared/template_paths.hpp"
#include "shared/text.hpp"
#include "vault/folder_state.hpp"
#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/people.hpp"
#include "vault/signin.hpp"
#include "vault/template_store.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view recovery_id = "recovery";
constexpr std::size_t workspace_id_bytes = 16;
constexpr std::size_t person_id_bytes = 6;

std::string random_hex(std::size_t count) {
    Bytes raw(count);
    random_bytes(raw);
    return text::hex_lower(raw);
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The text after the last "." of a file name; empty without one.
std::string_view extension_of(std::string_view name) {
    const auto dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
}

// The plain files of `folder` in byte order; a folder that does not exist holds none, any other
// failure to look is an error (an unlisted file would stay readable in a protected folder).
Result<std::vector<std::string>> plain_files_in(const fs::path& folder) {
    std::vector<std::string> names;
    auto listing = files::list_folder(folder);
    if (files::is_missing(listing)) return names;
    if (!listing) return listing.error();
    for (const files::Named& entry : *listing)
        if (entry.is_file) names.push_back(entry.name);
    return names;
}

// The workspace as invoices.json holds it. Only a file that does not exist is empty: one that
// cannot be read must not be replaced by an empty workspace and then deleted.
Result<Json> read_plain_data(const fs::path& folder) {
    const fs::path path = folder / "invoices.json";
    auto read = files::read_all_text(path);
    std::string content;
    if (read) content = std::move(*read);
    else if (!files::is_missing(read)) return read.error();
    if (text::trim_unicode_space(content).empty())
        return Json{{"version", 2}, {"issuers", Json::array()}, {"clients", Json::array()}, {"invoices", Json::array()}};
    Json data = Json::parse(content, nullptr, false);
    if (data.is_discarded()) return fail(std::string(msg::invoices_not_valid));
    return data;
}

// The keys a new vault starts with, held as an admin's signed-in state so the ordinary sealing
// and grant functions can use them. No pending keys.
SignInState new_vault_keys(std::string admin_id, const DataParts& parts) {
    SignInState keys;
    keys.id = std::move(admin_id);
    keys.role = "admin";
    keys.rights = default_rights("admin");
    keys.all_issuers = true;
    keys.shared = SecretBytes::random(key_bytes);
    for (const auto& [name, part] : parts)
        if (name.starts_with(key_name::issuer_prefix))
            keys.issuer_keys.emplace(name.substr(key_name::issuer_prefix.size()), SecretBytes::random(key_bytes));
    keys.signing = new_signing_key();
    keys.audit = new_box_key_pair();
    keys.admin = new_signing_key();
    keys.admin_pub = keys.admin->public_key;
    return keys;
}

// The issuer ids of the parts, in the order the workspace lists its issuers.
std::vector<std::string> issuer_ids_in_order(const Json& data) {
    std::vector<std::string> ids;
    for (const Json& issuer : json::json_get_arr(data, "issuers")) ids.push_back(json::json_get_str(issuer, "id"));
    return ids;
}

Result<Json> build_vault(const SignInState& keys, const std::vector<std::string>& issuer_ids, std::string_view name,
                         std::string_view password, std::string_view recovery_code) {
    Json kdf = new_vault_kdf();
    const Argon2Settings settings = kdf_params(kdf);
    auto admin = new_person_entry({keys.id, std::string(name), "admin", "all", nullptr, false}, password, settings,
                                  keys.admin_pub);
    if (!admin) return admin.error();
    std::string normalized = normalize_recovery_code(recovery_code);
    auto recovery = new_person_entry({std::string(recovery_id), "Recovery key", "admin", "all", nullptr, false},
                                     normalized, settings, keys.admin_pub);
    wipe_text(normalized);
    if (!recovery) return recovery.error();
    Json vault{{"format", vault_format},
               {"version", 1},
               {"workspace", random_hex(workspace_id_bytes)},
               {"created", unix_now()},
               {"kdf", std::move(kdf)},
               {"lockMinutes", 15},
               {"adminChain", Json::array({Json{{"pub", base64_encode(keys.admin_pub)}}})},
               {"issuers", issuer_ids},
               {"people", Json::array({std::move(*admin)})},
               {"recovery", std::move(*recovery)}};
    if (auto granted = rebuild_grants(vault, keys); !granted) return granted.error();
    sign_vault(vault, *keys.admin);
    return vault;
}

Result<void> seal_data_parts(const fs::path& folder, const DataParts& parts, const SignInState& keys) {
    for (const auto& [name, part] : parts)
        if (auto written = write_data_part(folder, name, part, keys); !written) return written.error();
    return {};
}

// templates/<id>.zip of every valid id (extension in any case). Of two zips with one id only the
// one the plain folder reads (<id>.zip) is taken, else the first: the other stays as it is
// instead of being deleted after its sealed copy was overwritten.
Result<std::vector<std::pair<std::string, fs::path>>> template_zips(const fs::path& folder) {
    const fs::path template_folder = templates::template_folder_in(folder);
    auto names = plain_files_in(template_folder);
    if (!names) return names.error();
    std::map<std::string, std::string> chosen;
    for (const std::string& file_name : *names) {
        const std::string_view ext = extension_of(file_name);
        if (!equal_ignoring_case(ext, "zip")) continue;
        const std::string id = file_name.substr(0, file_name.size() - ext.size() - 1);
        if (!templates::is_valid_id(id)) continue;
        auto [it, added] = chosen.emplace(id, file_name);
        if (!added && ext == "zip") it->second = file_name;
    }
    std::vector<std::pair<std::string, fs::path>> zips;
    for (const auto& [id, file_name] : chosen) zips.emplace_back(id, template_folder / file_name);
    std::sort(zips.begin(), zips.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    return zips;
}

Result<void> seal_templates(const fs::path& folder, const SignInState& keys, ProtectedCopies& copies) {
    auto zips = template_zips(folder);
    if (!zips) return zips.error();
    for (auto& [id, path] : *zips) {
        auto bytes = files::read_all(path);
        if (!bytes) return bytes.error();
        const fs::path sealed = templates::sealed_template_path(folder, id);
        if (auto written = files::write_file_atomic(sealed, seal_template(keys, id, *bytes)); !written)
            return written.error();
        copies.templates.push_back({id, path, sealed, std::move(*bytes)});
    }
    return {};
}

struct BackupList {
    fs::path folder;
    std::vector<std::string_view> extensions;
};

// Earlier backups of the plain folder, list by list, each in byte order.
Result<std::vector<fs::path>> backup_files(const fs::path& folder) {
    const fs::path backups = folder / "backups";
    const BackupList lists[] = {{backups, {"json"}},
                                {backups / "templates", {"zip"}},
                                {backups / "media", {"json", "png", "jpg", "gif", "webp", "svg"}}};
    std::vector<fs::path> found;
    for (const BackupList& list : lists) {
        auto names = plain_files_in(list.folder);
        if (!names) return names.error();
        for (const std::string& name : *names) {
            const std::string_view ext = extension_of(name);
            if (std::any_of(list.extensions.begin(), list.extensions.end(),
                            [&](std::string_view wanted) { return equal_ignoring_case(ext, wanted); }))
                found.push_back(list.folder / name);
        }
    }
    return found;
}

Result<void> seal_backups(const fs::path& folder, const SignInState& keys, ProtectedCopies& copies) {
    auto found = backup_files(folder);
    if (!found) return found.error();
    const fs::path legacy = folder / "backups" / "legacy";
    std::set<std::string> taken;
    for (const fs::path& path : *found) {
        // Two lists may hold the same file name; the second would overwrite the first's sealed
        // copy and both originals would then be deleted, so it stays as it is.
        const std::string sealed_name = path.filename().string() + ".sealed";
        if (!taken.insert(sealed_name).second) continue;
        auto bytes = files::read_all(path);
        if (!bytes) return bytes.error();
        const Bytes box = box_seal(keys.audit->public_key, *bytes);
        if (box.size() != bytes->size() + box_overhead_bytes) return fail(std::string(msg::backup_not_encrypted));
        const fs::path sealed = legacy / sealed_name;
        if (auto written = files::write_file_atomic(sealed, box); !written) return written.error();
        copies.backups.push_back({"", path, sealed, std::move(*bytes)});
    }
    return {};
}

// Removes vault.json again; false when it is still there afterwards.
bool remove_vault_file(const fs::path& folder) {
    const fs::path path = vault_file_path(folder);
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto removed = files::remove_file(path);
        if (removed || files::is_missing(removed)) return true;
    }
    return false;
}

// A readable copy left behind is what protection exists to prevent, so a failed deletion is
// tried once more; after that it is left, as the folder opens either way.
void delete_original(const fs::path& path) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto removed = files::remove_file(path);
        if (removed || files::is_missing(removed)) return;
    }
}

void delete_originals(const fs::path& folder, const ProtectedCopies& copies,
                      const std::vector<fs::path>& media_originals) {
    delete_original(folder / "invoices.json");
    delete_original(folder / "invoices.json.tmp");
    for (const SealedOriginal& item : copies.templates) delete_original(item.original);
    for (const SealedOriginal& item : copies.backups) delete_original(item.original);
    for (const fs::path& path : media_originals) delete_original(path);
}

// A secret text wiped however the function that holds it returns.
struct WipedText {
    std::string text;
    ~WipedText() { wipe_text(text); }
};

bool same_bytes(ByteView a, ByteView b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); }

Result<void> compare_workspace(const fs::path& folder, const SignInState& state, const Json& original) {
    auto loaded = load_data_protected(folder, state);
    if (!loaded) return loaded.error();
    const Json data = Json::parse(*loaded, nullptr, false);
    if (data.is_discarded() || canonical_data_copy(data) != canonical_data_copy(original))
        return fail(std::string(msg::data_mismatch));
    return {};
}

Result<void> compare_sealed_items(const fs::path& folder, const SignInState& state, const ProtectedCopies& copies,
                                  const MediaSealing& media) {
    for (const SealedOriginal& item : copies.templates) {
        auto read = read_sealed_template(folder, state, item.id);
        if (!read) return read.error();
        if (!same_bytes(*read, item.bytes)) return fail(std::string(msg::template_mismatch));
    }
    for (const SealedImage& image : copies.images) {
        auto read = media.read_image(folder, state, image.id);
        if (!read) return read.error();
        if (!same_bytes(*read, image.bytes)) return fail(std::string(msg::image_mismatch));
    }
    for (const SealedOriginal& item : copies.backups) {
        auto read = files::read_all(item.sealed);
        if (!read) return fail(files::error_text(read.error()));
        auto opened = state.audit ? box_open(*state.audit, *read) : std::nullopt;
        if (!opened || !same_bytes(opened->view(), item.bytes)) return fail(std::string(msg::backup_mismatch));
    }
    return {};
}

}  // namespace

Result<SignInStatePtr> verify_protected_copy(const fs::path& folder, std::string_view person_id,
                                             std::string_view password, const ProtectedCopies& copies,
                                             const MediaSealing& media) {
    auto state = open_vault_keys(folder, person_id, password);
    if (!state) return state.error();
    // On any failure the state goes out of scope here, which wipes its keys.
    if (auto same = compare_workspace(folder, **state, copies.data); !same) return same.error();
    if (auto same = compare_sealed_items(folder, **state, copies, media); !same) return same.error();
    return std::move(*state);
}

Result<SwitchedOn> switch_on(const fs::path& folder, std::string_view name, std::string_view password,
                             const MediaSealing& media) {
    if (vault_exists(folder)) return fail(std::string(msg::already_protected));
    const std::string trimmed(text::trim_unicode_space(name));
    if (trimmed.empty()) return fail(std::string(msg::enter_your_name));
    if (auto long_enough = check_password_length(password); !long_enough) return long_enough.error();

    ProtectedCopies copies;
    auto data = read_plain_data(folder);
    if (!data) return data.error();
    copies.data = std::move(*data);
    auto parts = split_data_parts(copies.data);
    if (!parts) return parts.error();

    // Wiped when this function returns, whichever way: the caller gets the state of the check.
    const SignInState keys = new_vault_keys("p-" + random_hex(person_id_bytes), *parts);
    const WipedText code{make_recovery_code()};
    auto vault = build_vault(keys, issuer_ids_in_order(copies.data), trimmed, password, code.text);
    if (!vault) return vault.error();

    if (auto sealed = seal_data_parts(folder, *parts, keys); !sealed) return sealed.error();
    if (auto sealed = seal_templates(folder, keys, copies); !sealed) return sealed.error();
    if (auto sealed = seal_backups(folder, keys, copies); !sealed) return sealed.error();
    auto library = media.seal_library(folder, keys.shared, *keys.signing);
    if (!library) return library.error();
    copies.images = std::move(library->images);

    // From here on the folder is protected. A write that failed after its rename (the folder
    // flush) has left vault.json in place; it is removed, as a failed switch leaves a plain folder.
    if (auto saved = save_vault(folder, *vault); !saved) {
        if (!remove_vault_file(folder)) return fail(std::string(msg::vault_left_behind) + saved.error().message);
        return saved.error();
    }
    auto checked = verify_protected_copy(folder, keys.id, password, copies, media);
    if (!checked) {
        if (!remove_vault_file(folder)) return fail(std::string(msg::vault_left_behind) + checked.error().message);
        return fail(std::string(msg::not_switched_on) + checked.error().message);
    }
    delete_originals(folder, copies, library->replaced);
    return SwitchedOn{std::move(*checked), code.text};
}

}  // namespace tarnwick::vault
