// The page's own activity entries. A plain folder has no activity log, so they are dropped there
// without any check; in a protected folder the entry is checked first, then needs a person.
#pragma once

#include <string_view>

#include "webview/call.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view invalid_log_entry = "Invalid log entry.";
}

/// An action of 1 to 40 bytes of a-z, "." and "-"; a target of at most 200 bytes; a detail whose
/// compact JSON text is at most 2000 bytes.
bool is_valid_log_entry(std::string_view action, std::string_view target, const webview::Json& detail);

webview::Answer cmd_log_event(const webview::Call& call);

}  // namespace tarnwick::main
