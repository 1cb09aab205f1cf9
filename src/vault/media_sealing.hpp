// What switching protection on needs of the media library. The library lives above the vault
// (it seals with the vault's keys), so the switch receives these two steps from its caller
// instead of calling the library directly.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

struct SignInState;

/// An image sealed by the switch, with the bytes it had, to be compared after reading it back.
struct SealedImage {
    std::string id;
    Bytes bytes;
};

/// The result of sealing a plain library: the plain files that the sealed ones replace (deleted
/// once the switch succeeded) and every image that was sealed.
struct SealedMediaLibrary {
    std::vector<std::filesystem::path> replaced;
    std::vector<SealedImage> images;
};

struct MediaSealing {
    /// Seals the plain library of `folder` with the new shared key and signing key.
    std::function<Result<SealedMediaLibrary>(const std::filesystem::path& folder, const SecretBytes& shared,
                                             const SigningKey& signing)>
        seal_library;
    /// Reads an image by its id through the protected path, as `state` sees it.
    std::function<Result<Bytes>(const std::filesystem::path& folder, const SignInState& state, const std::string& id)>
        read_image;
};

}  // namespace tarnwick::vault
