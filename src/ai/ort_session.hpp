// ONNX Runtime behind our own types: loading the runtime library at run time, opening a model
// and running it once on a float tensor. Nothing of the runtime's interface leaks out of
// ort_session.cpp, the one file that talks to it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::ai {

namespace msg {
inline constexpr std::string_view runtime_not_loaded = "The AI runtime could not be loaded: ";
inline constexpr std::string_view runtime_from_other_path = "Restart Tarnwick to use the newly installed AI runtime.";
inline constexpr std::string_view runtime_not_started = "The AI runtime could not start: ";
inline constexpr std::string_view model_not_loaded = "The AI model could not be loaded: ";
inline constexpr std::string_view model_failed = "The AI model failed: ";
inline constexpr std::string_view unexpected_result_because = "The AI model gave an unexpected result: ";
}  // namespace msg

/// `prefix` followed by `reason` on one line (white space runs become one space), ending with a
/// period (library messages often have none).
std::string sentence_with(std::string_view prefix, std::string_view reason);

/// Loads the runtime library at `library` once per process; later calls with the same path do
/// nothing, a call with another path fails with "Restart Tarnwick to use the newly installed AI
/// runtime.". Any thread.
Result<void> load_runtime(const std::filesystem::path& library);

/// The version text the loaded runtime reports ("" before `load_runtime` succeeded).
std::string runtime_version();

/// One output of a run, copied out of the runtime.
struct FloatTensor {
    std::vector<std::int64_t> dims;
    std::vector<float> values;
};

/// An opened model with its environment and options; lives for one run.
class ModelSession {
public:
    /// Creates the environment "default" (its log goes nowhere), the session options (CPU
    /// provider, no memory pattern, `threads` intra-op threads, every graph optimisation,
    /// prepacking on) and the session. Needs `load_runtime` first.
    static Result<ModelSession> open(const std::filesystem::path& model, int threads);

    ModelSession(ModelSession&&) noexcept;
    ModelSession& operator=(ModelSession&&) noexcept;
    ~ModelSession();

    const std::vector<std::string>& input_names() const;
    const std::vector<std::string>& output_names() const;

    /// Runs the model with `data` (shape `shape`) under `input` and returns `output` as floats.
    /// Errors: the runtime's message when the tensor cannot be made, "The AI model failed: ..."
    /// when the run fails, "The AI model gave an unexpected result: ..." when the output is not a
    /// float tensor.
    Result<FloatTensor> run(const std::string& input, std::vector<float>& data, const std::array<std::int64_t, 4>& shape,
                            const std::string& output);

private:
    struct impl;
    explicit ModelSession(std::unique_ptr<impl> p);
    std::unique_ptr<impl> impl_;
};

}  // namespace tarnwick::ai
