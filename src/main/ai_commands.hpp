// The background-removal command: finds the installed description of the model, then hands the
// picture to a worker process (src/ai) and answers its mask.
#pragma once

#include <filesystem>
#include <optional>

#include "ai/client.hpp"
#include "shared/json.hpp"
#include "shared/result.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

/// ai_mask: raw RGBA body -> raw answer frame (width, height, mask bytes) or a sentence.
webview::Answer cmd_ai_mask(const webview::Call& call);

/// The run for the "background" object of the extras package in `folder`: the picture size with
/// its default, memoryMb with its default (6500 for a value that is not a whole number above 0),
/// and `executable` as the worker program.
ai::MaskJob mask_job_from_extras(const std::filesystem::path& folder, const json::Json& background,
                                 const std::filesystem::path& executable);

/// The "background" object of the package in `folder` when its description names both a model
/// and a runtime for this system; nothing otherwise.
std::optional<json::Json> installed_background(const std::filesystem::path& folder);

}  // namespace tarnwick::main
