#include "vault/template_store.hpp"


#include <algorithm>
#include <cerrno>
#include <memory>

#include "shared/files.hpp"
#include "shared/text.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_id_bytes = 80;
constexpr std::size_t max_sealed_day_chars = 10;
constexpr std::string_view template_kind = "template";
constexpr std::string_view template_key_name = "shared";

bool is_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The id an entry name stands for, or "" when the entry is not a template of that kind.
std::string id_of_entry(std::string_view name, bool sealed) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view stem = name.substr(0, dot), extension = name.substr(dot + 1);
    const bool kind_ok = sealed ? extension == "bin" : equals_ascii_nocase(extension, "zip");
    if (!kind_ok || !text::is_valid_utf8(stem) || !is_valid_id(stem)) return {};
    return std::string(stem);
}

// The first `limit` digits and "-" of the day: the stamp of a sealed backup copy.
std::string clean_day(std::string_view day) {
    std::string kept = text::digits_and_dashes(day);
    if (kept.size() > max_sealed_day_chars) kept.resize(max_sealed_day_chars);
    return kept;
}

// Copies `source` to `target` once: an existing target is the day's first version and stays.
void copy_once(const fs::path& source, const fs::path& target) {
    if (auto existing = files::examine(target); !(!existing.ok() && files::is_missing(existing.err))) return;
    if (auto present = files::examine(source); !present.ok()) return;
    if (!files::make_folders(target.parent_path()).ok()) return;
    const auto bytes = files::read_all(source);
    if (!bytes.ok()) return;
    (void)files::write_new(target, bytes.value);
}

}  // namespace

fs::path template_folder_in(const fs::path& data_folder) { return data_folder / "templates"; }

bool is_valid_id(std::string_view id) {
    return !id.empty() && id.size() <= max_id_bytes && std::all_of(id.begin(), id.end(), is_id_char);
}

fs::path sealed_template_path(const fs::path& data_folder, std::string_view id) {
    return template_folder_in(data_folder) / (std::string(id) + ".bin");
}

Result<std::vector<std::string>> list_template_ids(const fs::path& folder, bool sealed) {
    std::vector<std::string> ids;
    if (auto entry = files::examine(folder); !entry.ok()) {
        if (files::is_missing(entry.err)) return ids;
        return fail(files::could_not("read", folder, entry.err));
    }
    auto listing = files::list_folder(folder);
    if (!listing.ok()) return fail(files::could_not("read", folder, listing.err));
    for (const files::Named& entry : listing.value)
        if (std::string id = id_of_entry(entry.name, sealed); !id.empty()) ids.push_back(std::move(id));
    std::sort(ids.begin(), ids.end());
    return ids;
}

Result<std::vector<std::string>> list_sealed_templates(const fs::path& data_folder) {
    return list_template_ids(template_folder_in(data_folder), true);
}

Result<Bytes> read_sealed_template(const fs::path& data_folder, const SignInState& state, std::string_view id) {
    if (!is_valid_id(id)) return fail(std::string(msg::invalid_template_id));
    auto vault = load_vault_trusted(data_folder, state);
    if (!vault) return vault.error();
    auto verifying = vault_signing_keys(*vault);
    if (!verifying) return verifying.error();
    const fs::path path = sealed_template_path(data_folder, id);
    auto bytes = files::read_all(path);
    if (!bytes.ok()) return fail(files::could_not("read", path, bytes.err));
    auto envelope = sealed_file_parse(bytes.value, msg::template_label);
    if (!envelope) return envelope.error();
    const SealedItem expected{template_kind, id, template_key_name, msg::template_label};
    return sealed_file_open(*envelope, expected, state, *verifying);
}

Bytes seal_template(const SignInState& state, std::string_view id, ByteView package) {
    const SecretBytes* key = signin_key(state, template_key_name);
    const SigningKey* signer = state.signing_next ? &*state.signing_next : state.signing ? &*state.signing : nullptr;
    // Every signed-in person holds "shared", and the right check demanded a signing key.
    if (!key || !signer) broken_invariant("sealing a template without the shared key or a signing key");
    return seal_file(template_kind, id, template_key_name, *key, *signer, package);
}

Result<void> require_template_right(const SignInState& state, std::string_view id) {
    if (!is_valid_id(id)) return fail(std::string(msg::invalid_template_id));
    // A viewer holds no signing key: whatever its rights say, it cannot write a sealed file.
    if (!state.signing || !signin_has_right(state, "manageTemplates")) return fail(std::string(msg::no_template_right));
    return {};
}

void backup_template_zip(const fs::path& data_folder, const fs::path& source, std::string_view id,
                         std::string_view day) {
    const std::string stamp = text::digits_and_dashes(day);
    if (stamp.empty() || !is_valid_id(id)) return;
    copy_once(source, data_folder / "backups" / "templates" / (std::string(id) + "-" + stamp + ".zip"));
}

void backup_sealed_template(const fs::path& data_folder, std::string_view id, std::string_view day) {
    const std::string stamp = clean_day(day);
    if (stamp.empty() || !is_valid_id(id)) return;
    copy_once(sealed_template_path(data_folder, id),
              data_folder / "backups" / "templates" / (std::string(id) + "-" + stamp + ".bin"));
}

}  // namespace tarnwick::vault
