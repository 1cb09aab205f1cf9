/*
 * Keeps user templates as sealed files, one per id, and reads, replaces and deletes them for a
 * signed-in person. A read starts from vault.json, whose signature is checked against the state's
 * admin key, and takes from it the public keys that must vouch for the template. Saving and
 * deleting first check id and right, then have the day's copy kept, then touch the file. Sealing
 * on its own checks no right, so its callers must have done so.
 */
#include "vault/template_store.hpp"

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "shared/template_paths.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace fs = std::filesystem;
using templates::is_valid_id;
using templates::sealed_template_path;

namespace {

// Sealing and opening both use these two names, so a change to either also concerns the files
// already on disk.
constexpr std::string_view template_kind = "template";
constexpr std::string_view template_key_name = "shared";

}  // namespace

Result<std::vector<std::string>> list_sealed_templates(const fs::path& data_folder) {
    return templates::list_template_ids(templates::template_folder_in(data_folder), true);
}

Result<Bytes> read_sealed_template(const fs::path& data_folder, const SignInState& state, std::string_view id) {
    // The id becomes part of a file path, so it is checked before the path is built.
    if (!is_valid_id(id)) return fail(std::string(templates::msg::invalid_template_id));
    auto vault = load_vault_trusted(data_folder, state);
    if (!vault) return vault.error();
    auto verifying = vault_signing_keys(*vault);
    if (!verifying) return verifying.error();
    auto bytes = files::read_all(sealed_template_path(data_folder, id));
    if (!bytes) return bytes.error();
    auto envelope = sealed_file_parse(*bytes, msg::template_label);
    if (!envelope) return envelope.error();
    // The expected id is the one the caller asked for, not one taken from the envelope.
    const SealedItem expected{template_kind, id, template_key_name, msg::template_label};
    return sealed_file_open(*envelope, expected, state, *verifying);
}

Bytes seal_template(const SignInState& state, std::string_view id, ByteView package) {
    const SecretBytes* key = signin_key(state, template_key_name);
    // The next signing key wins over the current one when the state holds both. Readers accept
    // either, since vault_signing_keys returns both when vault.json lists them.
    const SigningKey* signer = state.signing_next ? &*state.signing_next : state.signing ? &*state.signing : nullptr;
    // Every signed-in person holds "shared", and the right check demanded a signing key.
    if (!key || !signer) broken_invariant("sealing a template without the shared key or a signing key");
    return seal_file(template_kind, id, template_key_name, *key, *signer, package);
}

Result<void> require_template_right(const SignInState& state, std::string_view id) {
    if (!is_valid_id(id)) return fail(std::string(templates::msg::invalid_template_id));
    // A viewer holds no signing key: whatever its rights say, it cannot write a sealed file.
    if (!state.signing || !signin_has_right(state, "manageTemplates")) return fail(std::string(msg::no_template_right));
    return {};
}

Result<void> save_sealed_template(const fs::path& data_folder, const SignInState& state, std::string_view id,
                                  std::string_view day, ByteView package) {
    if (auto right = require_template_right(state, id); !right) return right;
    const fs::path path = sealed_template_path(data_folder, id);
    // The copy has to come before the write: afterwards the path holds the new package and the
    // replaced version is gone.
    backups::keep_template_copy(data_folder, path, id, day, backups::TemplateForm::sealed);
    return files::write_file_atomic(path, seal_template(state, id, package));
}

Result<void> delete_sealed_template(const fs::path& data_folder, const SignInState& state, std::string_view id,
                                    std::string_view day) {
    if (auto right = require_template_right(state, id); !right) return right;
    const fs::path path = sealed_template_path(data_folder, id);
    backups::keep_template_copy(data_folder, path, id, day, backups::TemplateForm::sealed);
    // One that is already gone is what the caller wanted.
    if (auto removed = files::remove_file(path); !removed && !files::is_missing(removed)) return removed.error();
    return {};
}

}  // namespace tarnwick::vault
