// The user's own template packages in a protected folder: templates/<id>.bin, a sealed file of
// kind "template" under the key "shared", and its one copy per day under backups/templates. No
// state is kept in memory; the files are the whole state. Where the files lie and which ids are
// valid is shared/template_paths; the plain folder's zips are not this module's.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

struct SignInState;

namespace msg {
inline constexpr std::string_view no_template_right = "You don't have the right to change templates.";
inline constexpr std::string_view template_label = "A template";
}

/// `templates::list_template_ids` of <data folder>/templates for sealed files.
Result<std::vector<std::string>> list_sealed_templates(const std::filesystem::path& data_folder);

/// The decrypted package of templates/<id>.bin for the signed-in `state`. Errors:
/// "Invalid template id.", those of reading vault.json and checking its signature (a vault.json
/// edited to name other signing keys must not make forged templates trusted),
/// "Could not read <path>: <error>", "A template is damaged.",
/// "A template was changed outside the app, so it is not trusted.",
/// "You don't have access to a template.".
Result<Bytes> read_sealed_template(const std::filesystem::path& data_folder, const SignInState& state,
                                   std::string_view id);

/// The sealed envelope of `package` as templates/<id>.bin holds it: key "shared" (the pending
/// next one when held), signed with the next signing key when held, else the signing key. The
/// caller has passed `require_template_right`.
Bytes seal_template(const SignInState& state, std::string_view id, ByteView package);

/// "Invalid template id.", or "You don't have the right to change templates." unless the person
/// holds the signing key and the right manageTemplates (an admin holds every right).
Result<void> require_template_right(const SignInState& state, std::string_view id);

/// Saves `package` as templates/<id>.bin for `state`: `require_template_right`, the day's copy
/// of the version it replaces (backups/templates/<id>-<day>.bin), then the sealed file written
/// atomically ("Could not create ..." / "Could not write ...").
Result<void> save_sealed_template(const std::filesystem::path& data_folder, const SignInState& state,
                                  std::string_view id, std::string_view day, ByteView package);

/// Deletes templates/<id>.bin for `state` after `require_template_right` and the day's copy; a
/// file that does not exist is no error, any other failure "Could not delete <path>: <error>".
Result<void> delete_sealed_template(const std::filesystem::path& data_folder, const SignInState& state,
                                    std::string_view id, std::string_view day);

}  // namespace tarnwick::vault
