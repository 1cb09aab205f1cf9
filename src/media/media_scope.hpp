// Scopes of the media library: the shared one everybody who may open the folder sees, and each
// person's own (private) one, which exists only in a protected folder. Who may change which.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "shared/result.hpp"

namespace tarnwick::vault {
struct SignInState;
}

namespace tarnwick::media {

namespace msg {
inline constexpr std::string_view viewer_cannot_change = "You can view the media library, not change it.";
inline constexpr std::string_view no_media_right =
    "You don't have the right to add and change images in the media library.";
}

/// The shared scope, or the own scope of one person.
struct MediaScope {
    std::optional<std::string> person;   // the person id of an own scope

    static MediaScope shared() { return {}; }
    static MediaScope own(std::string person_id) { return {std::move(person_id)}; }
    bool is_shared() const { return !person.has_value(); }
    /// "shared", or "own:" followed by the person id: the key the scope's files are sealed with.
    std::string key_name() const;

    bool operator==(const MediaScope&) const = default;
};

/// The signed-in person's own scope: the id after "own:" in the state's own key name; nothing
/// without a state or without an own key (a recovery-key sign-in has none).
std::optional<MediaScope> own_media_scope(const vault::SignInState* state);

/// Ok without a state (a plain folder). Otherwise "You can view the media library, not change
/// it." without a signing key, and "You don't have the right to add and change images in the
/// media library." for a change of the shared scope without manageMedia (admins hold every
/// right). Changing one's own scope needs no right beyond being able to write.
Result<void> check_media_change(const vault::SignInState* state, const MediaScope& scope);

}  // namespace tarnwick::media
