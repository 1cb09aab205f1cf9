// Reading a small JSON object whose values are secrets (an opened keyring) without leaving copies
// behind: a general JSON reader keeps token buffers it frees unwiped, so this one parses the
// flat object of strings that keyrings are, into SecretBytes only.
#pragma once

#include <initializer_list>
#include <optional>
#include <string_view>
#include <vector>

#include "vault/crypto.hpp"

namespace tarnwick::vault {

/// The values of `names`, in that order, from a JSON object whose every value is a string
/// (white space and escapes as JSON allows them; other keys are skipped; a missing name reads
/// as empty). Nothing when the text is not such an object. Every buffer that held a character
/// of the text is wiped.
std::optional<std::vector<SecretBytes>> parse_secret_fields(std::string_view text,
                                                            std::initializer_list<std::string_view> names);

}  // namespace tarnwick::vault
