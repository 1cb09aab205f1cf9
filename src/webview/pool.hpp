// The worker pool of task commands: created on first use, lives until the process ends.
#pragma once

#include <functional>

namespace tarnwick::webview {

/// Runs `job` on a worker thread of the process-wide task pool (one worker per core, at least 4).
/// Nothing waits for a job or cancels it.
void spawn_task(std::function<void()> job);

}  // namespace tarnwick::webview
