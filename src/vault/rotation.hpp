// Replacing keys when someone loses access, and the upkeep an admin's sign-in does.
//
// A key change runs in three steps: new keys are added beside the old ones as pending keys and
// granted to everyone who remains; every sealed file is sealed again (and signed anew); then the
// pending keys replace the old ones. vault.json grants the pending keys from the first step on,
// so a change that stops anywhere leaves every file readable to the remaining people, and the
// next admin sign-in finishes it. The admin key and the audit key change at once instead: a new
// link of the admin chain, and the old audit key kept as an earlier one for reading old entries.
// Whoever held the audit key could open every own key's escrow, so replacing it also replaces
// each person's own key, in the same three steps.
//
// Every function changes the given sign-in state in place; the caller stores it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

/// Replaces every key named in `lost` (the names of grants a person no longer has; a leading
/// "next:" is ignored): "admin" extends the admin chain, "audit" makes a new audit key and a new
/// pending own key for everyone whose own key its escrow gave away, "shared" / "issuer:<id>" get
/// new pending keys, "signing" / "signingNext" a new pending signing key. `vault` is the vault as
/// it must be saved (the person already removed or changed); it is regranted, signed and saved,
/// then `reseal_all` runs.
///
/// The keys made are always fresh, even when an earlier change is still pending: the person
/// could open those pending keys too. Such an earlier change is first finished on vault.json as
/// it stands on disk (the person still in it), so the new pending keys never sit beside keys
/// the person holds. When saving vault.json fails, the state is put back as it was.
Result<void> rotate_keys(const std::filesystem::path& folder, SignInState& admin, Json& vault,
                         const std::vector<std::string>& lost);

/// Seals every sealed file (.bin under data, templates, media and backups) again under the
/// pending key of its key name, or only signs it anew when the signing key alone changes; then
/// promotes the pending keys and saves vault.json without them. Pending own keys that vault.json
/// escrows ("ownNextEscrow") are taken into the state first, and each person's current own key is
/// opened from its escrow to read their files. Nothing to do without pending keys. A failure
/// stops at that file: the files before it are done, the change stays pending.
Result<void> reseal_all(const std::filesystem::path& folder, SignInState& admin, Json& vault);

/// After an admin's sign-in: own keys for people who lack them (and the admin's own key from
/// its escrow when the state has none), then an unfinished key change is finished.
Result<void> admin_key_upkeep(const std::filesystem::path& folder, SignInState& admin);

}  // namespace tarnwick::vault
