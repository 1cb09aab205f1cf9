// The background-removal worker: a child copy of the program started with "--ai-mask". It reads
// one request on standard input, runs the extras package's model with ONNX Runtime on the CPU and
// answers the mask on standard output; it links no window code and touches no data folder.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::ai {

namespace msg {
inline constexpr std::string_view no_runtime_for_system = "The extras have no AI runtime for this system.";
inline constexpr std::string_view model_has_no_input = "The AI model has no input.";
inline constexpr std::string_view model_has_no_output = "The AI model has no output.";
inline constexpr std::string_view unexpected_result = "The AI model gave an unexpected result.";
}  // namespace msg

/// The key of the description's "native" object that names the runtime library on this system.
inline constexpr char runtime_key[] = "linux";

/// Intra-op threads for `logical_processors` (as the system reports them): at most 8, and 4
/// when the system reports 0.
int worker_threads(unsigned logical_processors);

/// One whole run on the request bytes (the worker's standard input): the answer frame, or the
/// one sentence the worker writes to standard error. Loads the runtime into this process.
Result<std::vector<std::uint8_t>> answer_request(std::span<const std::uint8_t> request, int threads);

/// Runs the worker on standard input and output and returns the process exit code: 0 done, 2
/// failed (one sentence on standard error, no line end), 3 standard output not writable.
int ai_mask_worker();

}  // namespace tarnwick::ai
