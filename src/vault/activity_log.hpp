// The activity log of a protected folder, log/audit.log: one line per entry, each line
// {"box","prev","seq"} where "box" is the entry sealed to the vault's audit key (anyone may add,
// only admins read), "prev" the SHA-256 of the previous line's text and "seq" its number, so
// removed, reordered, changed or inserted lines show when the log is read.
// Appends are serialised within the process, and the last line is always read whole, so the
// chain goes on after an entry of any length.
#pragma once

#include <filesystem>
#include <string_view>

#include "shared/clock.hpp"
#include "shared/json.hpp"
#include "shared/result.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

namespace msg {
inline constexpr std::string_view only_admin_reads_log = "Only an admin can read the activity log.";
inline constexpr std::string_view line_damaged = "This line is damaged.";
inline constexpr std::string_view entry_before_changed = "The entry before this one was changed.";
inline constexpr std::string_view entries_out_of_order = "Entries are out of order.";
inline constexpr std::string_view entry_unreadable = "This entry can't be read.";
}

/// <folder>/log/audit.log.
std::filesystem::path audit_log_path(const std::filesystem::path& folder);

/// Appends the entry {"action","detail","t","target","user"} sealed to the audit key of the
/// folder's vault.json (read without a signature check). Errors: those of `load_vault`, the
/// base64 and key-length messages for "public"."audit", "Could not write the log: <cause>".
/// Callers drop the error: an entry that cannot be written is lost and the command goes on.
Result<void> append_audit_line(const std::filesystem::path& folder, const Json& user, std::string_view action,
                               std::string_view target, const Json& detail, const Clock& clock);

/// `append_audit_line` for the signed-in person (`signin_user`).
Result<void> log_activity(const std::filesystem::path& folder, const SignInState& state, std::string_view action,
                          std::string_view target, const Json& detail, const Clock& clock);

/// The answer of reading the log: {"entries": [entry + "seq"...], "ok", "problems": [{"line",
/// "problem", "seq"}...]}, opening boxes with the state's audit key, then each earlier one. A
/// missing, unreadable or non-UTF-8 file reads as empty; the content never makes it an error.
Json read_activity_log(const std::filesystem::path& folder, const SignInState& state);

}  // namespace tarnwick::vault
