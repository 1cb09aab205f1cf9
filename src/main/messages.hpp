// Sentences that more than one command answers.
#pragma once

#include <string_view>

namespace tarnwick::main::msg {

/// Nobody is signed in to the protected folder; the page returns to its sign-in screen.
inline constexpr std::string_view locked = "locked: sign in first.";
/// An exception escaped a command body; its text goes to standard error only.
inline constexpr std::string_view unexpected = "The command failed unexpectedly.";

}  // namespace tarnwick::main::msg
