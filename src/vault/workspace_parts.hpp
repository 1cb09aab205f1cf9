// The workspace of a protected folder: one sealed shared part (data/shared.bin) and one sealed
// part per issuer (data/issuer-<h>.bin), each under its own key, so a person given some issuers
// can neither read nor overwrite the others. The page still loads and saves one JSON text; this
// module splits it into parts, checks every changed record against the person's rights, writes
// only the parts that changed, and joins the readable parts again on load.
// Callers hold the sign-in lock for the whole of a load or save.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

namespace msg {
inline constexpr std::string_view data_not_valid = "The data to save is not valid.";
inline constexpr std::string_view issuer_without_id = "An issuer has no id.";
inline constexpr std::string_view issuer_id_twice = "Two issuers have the same id.";
inline constexpr std::string_view no_issuer_access = "You don't have access to one of these issuers.";
inline constexpr std::string_view only_admin_adds_issuers = "Only an admin can add issuers.";
inline constexpr std::string_view view_only = "You can only view this data.";
inline constexpr std::string_view no_part_key = "You don't have access to that issuer.";
}

/// Key name -> part value. "shared" sorts after every "issuer:" name, so iteration is key order.
using DataParts = std::map<std::string, Json>;

/// <folder>/data/issuer-<first 16 hex digits of SHA-256 of the id>.bin for "issuer:<id>",
/// <folder>/data/shared.bin for any other key name.
std::filesystem::path data_part_path(const std::filesystem::path& folder, std::string_view key_name);

/// "The shared data file" for "shared", "An issuer's data file" for every other part.
std::string_view data_part_label(std::string_view key_name);

/// One part opened: nothing when its file does not exist; else "Could not read <path>: <cause>",
/// "<label> is damaged." (envelope or plain text not JSON) or the sealed files' untrusted and
/// no-access messages.
Result<std::optional<Json>> read_data_part(const std::filesystem::path& folder, std::string_view key_name,
                                           const SignInState& state, const std::vector<Bytes>& verifying_keys);

/// "shared", then "issuer:<id>" for each of the vault's issuers whose key the state holds. In a
/// workspace never saved (no shared part) missing parts are left out; once the shared part is
/// there, a missing issuer part ends the read like any other failure ("Could not read <path>:
/// ..."), and every other failure always does.
Result<DataParts> read_data_parts(const std::filesystem::path& folder, const Json& vault, const SignInState& state);

/// The page's data split into parts: "The data to save is not valid." (not an object),
/// "An issuer has no id.", "Two issuers have the same id.".
Result<DataParts> split_data_parts(Json data);

/// The parts joined into the page's data in the vault's issuer order (`issuer_order`): version 2,
/// shared records first, then each issuer's.
Json join_data_parts(DataParts parts, const std::vector<std::string>& issuer_order);

/// Seals the part's compact JSON under the key of its name and writes it atomically. Errors:
/// "You can only view this data." (no signing key), "You don't have access to that issuer." (no
/// key of that name), the file layer's "Could not ..." sentences.
Result<void> write_data_part(const std::filesystem::path& folder, std::string_view key_name, const Json& part,
                             const SignInState& state);

/// The workspace without "version", each record list sorted by id, in canonical JSON: two
/// workspaces holding the same records in another order give the same text.
std::string canonical_data_copy(const Json& data);

/// The readable parts of the folder joined, as compact JSON; the vault's messages when vault.json
/// cannot be read or trusted, the parts' messages otherwise.
Result<std::string> load_data_protected(const std::filesystem::path& folder, const SignInState& state);

/// The answer of a save: {"changed","created","kept","removed"}, four arrays of texts.
struct SaveOutcome {
    std::vector<std::string> changed;   // key names of the parts written, in key order
    std::vector<std::string> created;   // issuer ids added
    std::vector<std::string> removed;   // issuer ids removed
    std::vector<std::string> kept;      // one text per refused change, in the order found

    Json to_json() const;
    bool any() const { return !changed.empty() || !created.empty() || !removed.empty() || !kept.empty(); }
};

/// Saves the page's `json` for the signed-in person (the state gains keys of added issuers and
/// loses those of removed ones). Changes the person may not make are put back to the stored
/// record and named in "kept"; they are not failures. Errors: "You can only view this data.",
/// "The data to save is not valid.", the splitting messages, "You don't have access to one of
/// these issuers.", "Only an admin can add issuers.", the vault's and the parts' messages, and
/// the first write failure (parts written before it stay written).
Result<SaveOutcome> save_data_protected(const std::filesystem::path& folder, std::string_view json,
                                        std::string_view day, SignInState& state);

}  // namespace tarnwick::vault
