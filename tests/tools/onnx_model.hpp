// Tiny ONNX models for the background-removal tests and benchmark, written as protobuf bytes by
// hand so no model file is committed or downloaded. Every model takes "image" [1, 3, size, size]
// (unless it has no input) and computes something whose output is known exactly.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tarnwick::testing::onnx {

/// Outputs named as given, each channel `c` of the image: [1, 1, size, size].
std::string channel_model(std::uint64_t size, const std::vector<std::pair<std::string, int>>& outputs);

/// The usual one-output model: "mask" = channel 0.
inline std::string red_channel_model(std::uint64_t size) { return channel_model(size, {{"mask", 0}}); }

/// "mask" = the square root of channel 0: NaN wherever the normalised red value is negative.
std::string square_root_model(std::uint64_t size);

/// "mask" = channel 0 as 32-bit integers.
std::string integer_output_model(std::uint64_t size);

/// "mask" = the mean of the whole image, a scalar.
std::string scalar_output_model(std::uint64_t size);

/// A graph that reads the image but declares no output.
std::string no_output_model(std::uint64_t size);

/// No input: "mask" is the constant [1, 1, 1, 2] = {-1, 2}.
std::string no_input_model();

/// `layers` matrix products of the image with a size x size matrix, then channel 0: a model
/// whose running time grows with `layers` (about 6 GFLOP per layer at size 1024).
std::string matmul_model(std::uint64_t size, int layers);

}  // namespace tarnwick::testing::onnx
