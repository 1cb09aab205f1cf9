// The two file operations of the activity log: finding the last line without reading the whole
// log, and appending one line. Both go through the file layer, so tests can fail or end them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "shared/result.hpp"

namespace tarnwick::vault {

struct LogTail {
    /// The last line that is not blank, whole however long it is, decoded as UTF-8 with invalid
    /// sequences replaced, without its line end ("\n" or "\r\n").
    std::optional<std::string> last_line;
    /// False when the file holds bytes after its last "\n" (a write that was cut short).
    bool ends_with_line_end = true;
    /// The number a reader of the log gives the last line: its own "seq", or, for a line that is
    /// not an entry (cut short by a crash, or damaged), one more than the line before it. 0 when
    /// there are no lines.
    std::uint64_t last_seq = 0;
};

/// The tail of the log at `path`, read back line by line until a line that is an entry; a log
/// that does not exist has no lines. Any other failure to
/// read it is the system's error text: chaining the next entry to nothing would break the log.
Result<LogTail> read_log_tail(const std::filesystem::path& path);

/// Appends `bytes` in one write to the file (created when missing) and flushes them to disk; a
/// failed write leaves no part of them. A link in the log's place is not followed. Fails with the
/// system's error text.
Result<void> append_to_log(const std::filesystem::path& path, std::string_view bytes);

}  // namespace tarnwick::vault
