// Keys, key names and grants. A protected folder is opened by keys, not passwords: each stored
// item is encrypted under a named data key; people receive the keys they may use as grants
// (sealed boxes to their X25519 public key); their own secret lies in a keyring encrypted under
// a key derived from their password with Argon2id.
#pragma once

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
inline constexpr std::string_view key_wrong_length = "The vault is damaged (a key has the wrong length).";
inline constexpr std::string_view key_not_opened = "A key could not be opened.";
}

/// Key names: "shared", "issuer:" + id, "own:" + person id, "next:" + a data key name,
/// "signing", "signingNext", "audit", "audit-old:" + n, "admin".
namespace key_name {
inline constexpr std::string_view shared = "shared";
inline constexpr std::string_view issuer_prefix = "issuer:";
inline constexpr std::string_view own_prefix = "own:";
inline constexpr std::string_view next_prefix = "next:";
inline constexpr std::string_view signing = "signing";
inline constexpr std::string_view signing_next = "signingNext";
inline constexpr std::string_view audit = "audit";
inline constexpr std::string_view audit_old_prefix = "audit-old:";
inline constexpr std::string_view admin = "admin";
}  // namespace key_name

/// "shared" without a person, else "own:" + person id.
std::string owner_key_name(const std::optional<std::string>& person_id);

/// The state's current key of that name: "shared", the state's own "own:<id>", "issuer:<id>" of
/// a held issuer key; anything else none.
const SecretBytes* held_key(const SignInState& state, std::string_view name);
/// The pending next key of that name when held, else `held_key`. The key to seal with.
const SecretBytes* signin_key(const SignInState& state, std::string_view name);
/// [held key, then pending next key], each only when held. The keys to open with, in order.
std::vector<const SecretBytes*> candidate_keys(const SignInState& state, std::string_view name);

/// The stored key-derivation settings: "m", "t" and "p" each when a non-negative JSON integer,
/// else 65536, 3 and 1.
Argon2Settings kdf_params(const Json& kdf);

/// What a new vault writes as "kdf": {"alg":"argon2id","m":65536,"p":1,"t":3}, or the tiny
/// settings a test fixture chose (vault.json carries its own, so test vaults stay fast).
Json new_vault_kdf();
/// Test fixtures only: the settings `new_vault_kdf` writes from now on; nothing restores the
/// real ones.
void override_new_vault_kdf(std::optional<Argon2Settings> settings);

/// The 32-byte password key, or Argon2id's own description of the settings it refuses. The
/// password's bytes are used as they are: callers pass one of `password_forms`.
Result<SecretBytes> derive_password_key(std::string_view password, ByteView salt, const Argon2Settings& settings);

/// The forms of a password to derive keys from, in order: its Unicode NFC form, the one every
/// password is set in (the same text typed on another keyboard or system may arrive composed or
/// decomposed), then the text as typed when that differs, for a password set before passwords
/// were normalised. Text that is not valid UTF-8 has only its own form. The caller wipes them.
std::vector<std::string> password_forms(std::string_view typed);

/// base64 of the sealed box of `key` to `public_key`.
std::string seal_key_to(ByteView public_key, ByteView key);
/// The content of a base64 sealed box: "The vault is damaged (bad base64)." or
/// "A key could not be opened.".
Result<SecretBytes> open_sealed_key(const BoxKeyPair& person, std::string_view box_base64);
/// The key when it is 32 bytes, else "The vault is damaged (a key has the wrong length).".
Result<SecretBytes> check_key_length(SecretBytes key);
Result<Bytes> check_key_length(Bytes key);
/// base64 text of a public key, decoded and length-checked.
Result<Bytes> decode_public_key(std::string_view base64);

/// The grant of that name opened and length-checked; nothing when it is missing or not a text.
Result<std::optional<SecretBytes>> open_grant_key(const Json& grants, std::string_view name, const BoxKeyPair& person);

/// True when `issuers` is the text "all", or an array holding `id` as a text.
bool issuers_cover(const Json& issuers, std::string_view id);
/// The text elements of the vault's top-level "issuers", in stored order.
std::vector<std::string> vault_issuer_ids(const Json& vault);

/// "keyring:" + person id: binds a keyring to its entry, so one copied to another entry fails.
std::string keyring_associated_data(std::string_view person_id);

/// The keyring's sealed bytes: the compact JSON {"adminPub","secret"} sealed under the password
/// key with associated data "keyring:" + person id. The JSON text is wiped once sealed.
Bytes wrap_keyring(const SecretBytes& password_key, std::string_view person_id, ByteView secret, ByteView admin_pub);

/// A fresh salt and keyring for `entry` (its "id" names the keyring); on a derivation error
/// nothing is changed.
Result<void> set_password(Json& entry, ByteView secret, ByteView admin_pub, std::string_view password,
                          const Argon2Settings& settings);

/// The person's own data key from the entry's "ownEscrow", opened with the state's audit key or
/// an earlier one; nothing when none opens it or it is not 32 bytes.
std::optional<SecretBytes> open_own_escrow(const Json& entry, const SignInState& state);
/// The same for the entry's "ownNextEscrow": the own key that replaces the current one while an
/// own-key change is pending; nothing when there is none.
std::optional<SecretBytes> open_own_next_escrow(const Json& entry, const SignInState& state);

}  // namespace tarnwick::vault
