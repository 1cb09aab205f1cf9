// The commands of a protected folder's people and settings: listing, adding, changing, resetting
// and removing people, a new recovery key, the idle-lock setting and one's own password. Each
// holds the sign-in lock for its whole body, key derivations, file writes and key rotation
// included, and writes one activity entry for the signed-in person when it succeeds.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared/result.hpp"
#include "vault/crypto.hpp"
#include "vault/signin_state.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

webview::Answer cmd_vault_people(const webview::Call& call);
webview::Answer cmd_vault_add_person(const webview::Call& call);
webview::Answer cmd_vault_update_person(const webview::Call& call);
webview::Answer cmd_vault_reset_password(const webview::Call& call);
webview::Answer cmd_vault_remove_person(const webview::Call& call);
webview::Answer cmd_vault_new_recovery(const webview::Call& call);
webview::Answer cmd_vault_set_lock(const webview::Call& call);
webview::Answer cmd_vault_change_password(const webview::Call& call);

/// Removing a person: their private images (sealed under `own_key`, "own:" + person id) move into
/// the shared library under their shared content ids, duplicates of shared images are dropped,
/// and the private files are deleted only once the shared index is saved. Called with the sign-in
/// lock held, before the person's entry is removed and their keys are replaced; an error ends
/// the removal with its message. Takes the media lock for the move; a person without a private
/// index has nothing to hand over.
Result<void> hand_over_private_images(const std::filesystem::path& folder, const vault::SignInState& admin,
                                      std::string_view person_id, const vault::SecretBytes& own_key);

}  // namespace tarnwick::main
