// vault.json: the record of a protected folder. Plain JSON, readable without a password, signed
// with the admin key over its canonical form (less each person's salt, keyring and mustChange,
// and the recovery entry's salt and keyring, which a person changes without that key). The admin
// keys form a chain: each new key is signed by the one before it.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

namespace msg {
inline constexpr std::string_view vault_damaged = "vault.json is damaged.";
inline constexpr std::string_view vault_newer = "This data folder was protected by a newer version of Tarnwick.";
inline constexpr std::string_view vault_untrusted = "vault.json was changed outside the app, so it is not trusted.";
inline constexpr std::string_view only_admin = "Only an admin can do that.";
}

inline constexpr std::string_view vault_format = "tarnwick-vault";
/// The id of the recovery entry, which no person may have.
inline constexpr std::string_view recovery_person_id = "recovery";

/// Reads and parses <folder>/vault.json without checking its signature:
/// "Could not read the vault: <error>", "vault.json is damaged." (not JSON), or the newer-version
/// message (another "format", a "version" other than the integer 1, a top level that is not an
/// object); "vault.json is damaged." too when a person has the reserved id "recovery".
Result<Json> load_vault(const std::filesystem::path& folder);

/// The object the signature covers.
Json signed_form(const Json& vault);

/// Ok when `admin_pub` is a valid key and "signature" is its signature of the canonical signed
/// form; a "signature" that is not base64 gives the base64 message, anything else the untrusted
/// message.
Result<void> verify_vault_signature(const Json& vault, ByteView admin_pub);

/// The current admin key, reached from `trusted` (which must be one of the chain's keys) through
/// every later link; it must equal "public"."admin".
Result<Bytes> walk_admin_chain(const Json& vault, ByteView trusted);

/// `load_vault`, then the signature checked with the state's trusted admin key.
Result<Json> load_vault_trusted(const std::filesystem::path& folder, const SignInState& state);
/// "Only an admin can do that." unless `signin_is_admin`; then `load_vault_trusted`.
Result<Json> load_vault_for_admin(const std::filesystem::path& folder, const SignInState& state);

/// The Ed25519 keys that verify sealed files: "public"."signing", then "signingNext", each when
/// present and not empty; one that is not a valid key gives "vault.json is damaged.".
Result<std::vector<Bytes>> vault_signing_keys(const Json& vault);

/// The recovery entry for "recovery", else the first person with that id; nothing otherwise.
const Json* find_person_entry(const Json& vault, std::string_view id);
Json* find_person_entry(Json& vault, std::string_view id);

/// Sets "signature".
void sign_vault(Json& vault, const SigningKey& admin);

/// Writes the two-space indented form to <folder>/vault.json through vault.tmp.
Result<void> save_vault(const std::filesystem::path& folder, const Json& vault);

}  // namespace tarnwick::vault
