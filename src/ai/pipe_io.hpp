// Whole reads and writes on the descriptors between the application and its worker, retried when
// a signal interrupts them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tarnwick::ai {

/// Writes every byte; false when the descriptor refused (a closed pipe gives EPIPE, never SIGPIPE
/// once the process ignores it).
bool write_all(int fd, std::span<const std::uint8_t> bytes);

/// Appends everything up to the end of input to `into`; returns 0, or the errno of a failed read.
int read_all(int fd, std::vector<std::uint8_t>& into);

}  // namespace tarnwick::ai
