/*
 * Derives a person's private scope from the key name in their sign-in state, and decides whether
 * that state may change a given scope.
 */
#include "media/media_scope.hpp"

#include "vault/keys.hpp"
#include "vault/rights.hpp"
#include "vault/signin_state.hpp"

namespace tarnwick::media {

std::string MediaScope::key_name() const { return vault::owner_key_name(person); }

std::optional<MediaScope> own_media_scope(const vault::SignInState* state) {
    if (!state || !state->own_name || state->own.empty()) return std::nullopt;
    const std::string_view name = *state->own_name;
    // A prefix with no id after it yields no scope, so an own scope made here never has an empty
    // person id.
    if (!name.starts_with(vault::key_name::own_prefix) || name.size() == vault::key_name::own_prefix.size())
        return std::nullopt;
    return MediaScope::own(std::string(name.substr(vault::key_name::own_prefix.size())));
}

Result<void> check_media_change(const vault::SignInState* state, const MediaScope& scope) {
    if (!state) return {};
    // Either signing key is enough to write, matching what `signer_of` in the media store accepts.
    if (!state->signing && !state->signing_next) return fail(std::string(msg::viewer_cannot_change));
    if (scope.is_shared() && !vault::signin_has_right(*state, "manageMedia"))
        return fail(std::string(msg::no_media_right));
    return {};
}

}  // namespace tarnwick::media
