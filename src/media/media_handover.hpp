// Private images of a person being removed: opened with that person's own key (taken from its
// escrow by an admin) and handed to the shared library, so nothing a person kept is lost with
// them.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "shared/result.hpp"
#include "vault/crypto.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::media {

namespace msg {
inline constexpr std::string_view private_image_changed = "A private image was changed outside the app.";
inline constexpr std::string_view private_image_unopened = "A private image could not be opened.";
}

/// The plain bytes of a sealed private item, opened with `key` rather than a signed-in person's
/// keys. "An image is damaged." for an envelope that cannot be read; "A private image was changed
/// outside the app." when its kind, id or key name is not the expected one or no verifying key
/// confirms its signature; "A private image could not be opened." when `key` does not open it.
Result<vault::Bytes> open_private_image(std::string_view key_name, const std::vector<vault::Bytes>& verifying_keys,
                                        const vault::SecretBytes& key, std::span<const std::uint8_t> envelope,
                                        std::string_view kind, std::string_view id);

/// Moves the private images of `person_id` into the shared library. Nothing happens when the
/// person has no private index. Each image readable with `own_key` (or with the person's pending
/// next own key, which `admin` can open) is written as a shared image under its shared content
/// id, unless the shared library holds that picture already; images that cannot be read or opened
/// are skipped. Only once the shared index is saved are the handed-over private files, their
/// thumbnails and the private index deleted (failures of that ignored). Errors: reading the
/// private index ("Could not read ..."), the vault's messages, "The media library is damaged.",
/// "The media library was changed outside the app, so it is not trusted.", and those of loading
/// the shared index and writing images and the index; private files stay then.
/// The caller holds the sign-in lock (with `admin` signed in) and the media lock.
Result<void> hand_over_private_images(const std::filesystem::path& folder, const vault::SignInState& admin,
                                      std::string_view person_id, const vault::SecretBytes& own_key);

}  // namespace tarnwick::media
