// The background-removal command: finds the installed description of the model, then hands the
// picture to a worker process (src/ai) and answers its mask.
#pragma once

#include <filesystem>

#include "ai/client.hpp"
#include "extras/extras_manifest.hpp"
#include "shared/result.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

/// ai_mask: raw RGBA body -> raw answer frame (width, height, mask bytes) or a sentence.
webview::Answer cmd_ai_mask(const webview::Call& call);

/// The run for the background model of the extras package in `folder`: its picture size and
/// memory need, the object as found sent on to the worker, and `executable` as the worker program.
ai::MaskJob mask_job_from_extras(const std::filesystem::path& folder, const extras::AiSpec& spec,
                                 const std::filesystem::path& executable);

}  // namespace tarnwick::main
