// The frames between the application and the worker, and the small readers both sides apply to
// the background description of extras.json.
//
//   request (worker's standard input):  header length (4 bytes, little-endian) | header | pixels
//     header = compact JSON {"extras": <extras folder>, "spec": <the "background" object>}
//     pixels = size x size x 4 bytes, RGBA row by row from the top left
//   answer (worker's standard output):  width (4 bytes LE) | height (4 bytes LE) | width x height
//     mask bytes, row by row (255 subject, 0 background)
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/result.hpp"

namespace tarnwick::ai {

using Bytes = std::vector<std::uint8_t>;
using json::Json;

namespace msg {
inline constexpr std::string_view no_picture = "No picture was given to the AI model.";
inline constexpr std::string_view header_not_json = "The request to the AI model is not valid JSON.";
inline constexpr std::string_view unusable_size = "extras.json gives the AI model a picture size that cannot be used.";
}  // namespace msg

inline constexpr std::uint64_t default_size = 1024;

/// The side of the square picture: spec.size when it is a non-negative whole number, else 1024.
std::uint64_t spec_size(const Json& spec);

/// size x size x 4, or nothing when the size is 0 or the product does not fit 64 bits.
std::optional<std::uint64_t> picture_bytes(std::uint64_t size);

/// "The picture for the AI model must be 4 × 4 pixels."
std::string wrong_picture_size(std::uint64_t size);

/// The three numbers of `value` when it is an array of exactly three elements, each number
/// replacing the default at its place; otherwise the defaults.
std::array<double, 3> read_ai_triple(const Json& value, const std::array<double, 3>& defaults);

/// The request bytes the worker reads. The header text must already be valid UTF-8.
Bytes frame_request(std::string_view header, std::span<const std::uint8_t> pixels);

/// A request taken apart: its header (parsed) and the bytes after it.
struct Request {
    Json header;
    std::span<const std::uint8_t> pixels;
};

/// Errors: "No picture was given to the AI model." (fewer than 4 bytes, or a header longer than
/// the input) and "The request to the AI model is not valid JSON.".
Result<Request> parse_request(std::span<const std::uint8_t> bytes);

/// The answer frame of an output of `height` x `width` values: each value goes through the
/// logistic function when `sigmoid`, is clamped to [0, 1] (NaN counts as 0), scaled to 255 and
/// rounded half away from zero. `values` holds at least height x width values.
Bytes mask_answer(std::span<const float> values, std::uint64_t height, std::uint64_t width, bool sigmoid);

}  // namespace tarnwick::ai
