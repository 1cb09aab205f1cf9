// Switching protection on from the page: the `vault_setup` command. The switch itself is the
// vault's; this file reads the arguments, hands it the media library's sealing steps, writes the
// activity entry and makes the new admin the signed-in person.
#pragma once

#include <filesystem>
#include <string_view>

#include "vault/media_sealing.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

/// The media library's real sealing and reading steps.
vault::MediaSealing media_sealing();

/// The body of `vault_setup` for `folder`: creates the folder ("Could not create <folder>:
/// <error>"), switches protection on (its error is the answer), logs "vault.setup" (a failure to
/// log is ignored), stores the new admin as the signed-in person (wiping any earlier state) and
/// answers {"code": the recovery key text, "profile": the admin's profile}.
webview::Answer setup_vault(const std::filesystem::path& folder, std::string_view name, std::string_view password,
                            const vault::MediaSealing& media);

webview::Answer cmd_vault_setup(const webview::Call& call);

}  // namespace tarnwick::main
