#include "ai/worker.hpp"

#include <cstdio>

namespace tarnwick::ai {

// The model runner comes with the extras package support; until then the worker refuses every
// request the way a failed run does, so a caller sees one clear line and exit code 2.
int ai_mask_worker() {
    std::fputs("Background removal is not available yet.\n", stderr);
    return 2;
}

}  // namespace tarnwick::ai
