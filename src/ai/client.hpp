// The application's side of background removal: one run of the worker per picture, started as a
// child copy of the program, fed through its standard input and read from its standard output,
// one run at a time and never longer than the time limit.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "ai/memory.hpp"
#include "shared/json.hpp"
#include "shared/result.hpp"

namespace tarnwick::ai {

namespace msg {
inline constexpr std::string_view not_installed = "The AI background removal is not installed on this computer.";
inline constexpr std::string_view could_not_start = "The AI background removal could not start: ";
inline constexpr std::string_view could_not_start_plain = "The AI background removal could not start.";
inline constexpr std::string_view took_too_long = "The AI background removal took too long and was stopped.";
inline constexpr std::string_view stopped_early =
    "The AI background removal stopped before it finished, perhaps for lack of memory. Close other programs and try "
    "again.";
inline constexpr std::string_view folder_not_text =
    "The AI background removal cannot use the extras folder because its name is not valid text.";
}  // namespace msg

inline constexpr std::uint64_t default_memory_mb = 6500;
inline constexpr std::chrono::milliseconds default_time_limit = std::chrono::seconds(300);
inline constexpr std::chrono::milliseconds poll_interval = std::chrono::milliseconds(40);

/// Everything one run needs, already worked out from the installed extras package.
struct MaskJob {
    std::filesystem::path extras_folder;
    json::Json spec;                     // the "background" object as found in extras.json, sent on unchanged
    std::uint64_t size = 1024;           // side of the picture in pixels
    std::uint64_t memory_mb = default_memory_mb;   // what the model needs while it runs
    std::filesystem::path executable;    // the program to start with "--ai-mask" (the running one)
    std::chrono::milliseconds time_limit = default_time_limit;
    std::function<MemoryMb()> memory = system_memory_mb;
};

/// Runs the worker on `pixels` (size x size x 4 RGBA bytes) and returns its answer frame (width,
/// height, mask bytes) unchanged. Waits for any run in progress first. Runs on the calling thread
/// (a pool thread) and sleeps there between polls. Errors, in this order: the picture size
/// sentence ("The picture for the AI model must be 1024 × 1024 pixels."), the memory refusals,
/// "... could not start: <system text>", "... took too long and was stopped.", the worker's own
/// sentence (exit code 2), "... stopped before it finished, ..." for any other ending.
Result<std::vector<std::uint8_t>> run_mask(const MaskJob& job, std::span<const std::uint8_t> pixels);

}  // namespace tarnwick::ai
