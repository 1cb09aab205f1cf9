// The background-removal worker: a child copy of the program started with "--ai-mask". It reads
// one request on standard input and answers on standard output; it links no window code.
#pragma once

namespace tarnwick::ai {

/// Runs the worker and returns the process exit code: 0 done, 2 failed (one line on standard
/// error), 3 standard output not writable.
int ai_mask_worker();

}  // namespace tarnwick::ai
