// The user's own template packages on disk: <data folder>/templates/<id>.zip in a plain folder,
// <id>.bin (a sealed file of kind "template" under the key "shared") in a protected one, and the
// one copy per day of each replaced version under backups/templates. No state is kept in memory;
// the files are the whole state. Built-in and extras templates never live here.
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
inline constexpr std::string_view invalid_template_id = "Invalid template id.";
inline constexpr std::string_view no_template_right = "You don't have the right to change templates.";
inline constexpr std::string_view template_label = "A template";
}

/// <data folder>/templates.
std::filesystem::path template_folder_in(const std::filesystem::path& data_folder);

/// 1 to 80 bytes, each an ASCII letter, a digit, "-" or "_". Only ids that pass are turned into
/// paths.
bool is_valid_id(std::string_view id);

/// <data folder>/templates/<id>.bin.
std::filesystem::path sealed_template_path(const std::filesystem::path& data_folder, std::string_view id);

/// The ids of `folder`'s files whose extension (after the last ".") is "zip" in any case
/// (`sealed` false) or exactly "bin" (`sealed` true) and whose stem is valid UTF-8 passing
/// `is_valid_id`, ascending by bytes. A folder that does not exist holds none. Any other failure
/// to look is an error, never an empty list (the page would offer to start over):
/// "Could not read <folder>: <error>" when the listing cannot be opened, the error text alone
/// when one entry cannot be read.
Result<std::vector<std::string>> list_template_ids(const std::filesystem::path& folder, bool sealed);

/// `list_template_ids` of <data folder>/templates for sealed files.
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

/// Keeps `source` (when it exists) as backups/templates/<id>-<digits and "-" of day>.zip unless
/// that copy exists already: the first version replaced on a day is the one kept. An empty day
/// keeps nothing. Never fails: a copy that cannot be made must not stop the save.
void backup_template_zip(const std::filesystem::path& data_folder, const std::filesystem::path& source,
                         std::string_view id, std::string_view day);

/// The same for templates/<id>.bin as it is (nothing decrypted), the day cut to its first 10
/// digits and "-", kept as backups/templates/<id>-<day>.bin.
void backup_sealed_template(const std::filesystem::path& data_folder, std::string_view id, std::string_view day);

}  // namespace tarnwick::vault
