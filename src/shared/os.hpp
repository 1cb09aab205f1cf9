// What the native side asks of the desktop: show a file or folder in the file manager, and hand a
// link to the desktop's default handler. Commands reach the desktop only through this interface,
// so tests pass a fake that records the calls.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "shared/result.hpp"

namespace tarnwick {

enum class Reveal {
    select,   // open the file's folder with the file selected
    open,     // open the folder itself
};

struct Os {
    virtual ~Os() = default;
    /// Shows `path` in the file manager; returns once the request is handed over (not awaited).
    /// The error is the system's error text alone.
    virtual Result<void> reveal(const std::filesystem::path& path, Reveal how) = 0;
    /// Starts the default handler of `uri` and does not wait for it. Only a failure to start is an
    /// error, carrying the system's error text alone.
    virtual Result<void> open_uri(const std::string& uri) = 0;
};

/// The desktop of this machine (os.linux.cpp).
Os& system_os();

/// The path of the running program; nothing when the system cannot tell.
std::optional<std::filesystem::path> executable_path();

/// A private copy of the standard stream `fd`, after which `fd` itself points at /dev/null, so
/// whatever a library writes there by itself goes nowhere. Returns `fd` when no copy can be made
/// (the stream then stays as it is).
int divert_stream(int fd);

/// Keeps memory freed by one large save or load for the next one instead of handing it back to
/// the system after each: a workspace of thousands of invoices builds and frees trees of many
/// megabytes on every save, and faulting them in again costs more than the parsing. Called once
/// at program start.
void keep_freed_memory_for_reuse();

}  // namespace tarnwick
