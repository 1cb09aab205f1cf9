// What must hold for any text given to the vault's base64 readers. Shared by the fuzz target and
// by the unit test that replays the inputs fuzzing found.
#pragma once

#include <algorithm>
#include <optional>
#include <string_view>

#include "vault/crypto.hpp"

namespace tarnwick::fuzz {

/// The first rule `text` breaks, or nothing: whatever the strict reader accepts must encode back
/// to exactly the same text (one spelling per byte string), the reader for secrets must agree
/// with it byte for byte, a refusal has the one sentence, and any bytes survive a round trip.
inline std::optional<std::string_view> base64_problem(std::string_view text) {
    using namespace tarnwick::vault;
    auto decoded = vault_base64_decode(text);
    auto secret = vault_base64_decode_secret(text);
    if (decoded.ok() != secret.ok()) return "the plain and the secret reader disagree";
    if (decoded) {
        if (base64_encode(*decoded) != text) return "accepted base64 is not the one spelling of its bytes";
        if (secret->view().size() != decoded->size() || !std::equal(decoded->begin(), decoded->end(), secret->view().begin()))
            return "the secret reader gives other bytes";
    } else if (decoded.error().message != msg::bad_base64 || secret.error().message != msg::bad_base64) {
        return "a refusal has another sentence";
    }
    const Bytes raw(text.begin(), text.end());
    auto back = vault_base64_decode(base64_encode(raw));
    if (!back || *back != raw) return "encoded bytes do not decode to themselves";
    return std::nullopt;
}

}  // namespace tarnwick::fuzz
