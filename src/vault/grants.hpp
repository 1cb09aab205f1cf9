// Who is granted which key, and rebuilding every grant of a vault from an admin's keys.
//
// A person's own key (for their private images) is no grant: "own" holds it sealed to the
// person's public key and "ownEscrow" sealed to the audit key. While an own-key change is
// pending (after someone who held the audit key lost it), the replacement sits beside it in the
// same two forms:
//   grants["next:own:<person id>"]  the new own key sealed to that person's public key, granted
//                                   to that person only; a sign-in opens it as the pending key
//                                   of "own:<person id>", like any "next:" grant;
//   "ownNextEscrow"                 the same key sealed to the current audit key, so any admin
//                                   (and the upkeep of a later sign-in) can finish the change.
// When the change finishes, "own" and "ownEscrow" take the new key and both pending forms go.
#pragma once

#include <filesystem>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

/// The grants object for a person, from the keys the granting state holds: "shared"; each held
/// "issuer:<id>" the issuers cover; each pending "next:" key of those names; unless a viewer,
/// "signing" and "signingNext"; for an admin also "audit", "audit-old:<n>" and "admin". Each
/// value is the key sealed to `person_public`.
Json build_grants(ByteView person_public, std::string_view role, const Json& issuers, const SignInState& granter);

/// Rewrites "public" and every entry's "grants" from the admin's keys, gives people without
/// "own" or "ownEscrow" a new own key, and seals again to the current audit key every escrow that
/// only a retired audit key opens. A pending own key (held by the admin as the next key of
/// "own:<id>", else opened from "ownNextEscrow") is granted as "next:own:<id>" and escrowed again
/// to the current audit key. "Only an admin can do that." without the signing, audit and admin
/// keys; an entry's damaged "public" stops the rebuild with its message.
Result<void> rebuild_grants(Json& vault, const SignInState& admin);

/// `rebuild_grants`, signed with the admin key, then saved.
Result<void> vault_regrant_save(const std::filesystem::path& folder, const SignInState& admin, Json& vault);

}  // namespace tarnwick::vault
