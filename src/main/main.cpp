// Process entry: either the background-removal worker (first argument exactly "--ai-mask") or the
// application with its one window. The worker mode never touches GTK, the data folder or the task
// pool.
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ai/worker.hpp"
#include "main/app.hpp"
#include "shared/os.hpp"

namespace {

constexpr std::size_t context_stack_bytes = 8 * 1024 * 1024;

struct ContextJob {
    tarnwick::webview::AppSpec spec;
};

void* build_context(void* arg) {
    auto* job = static_cast<ContextJob*>(arg);
    job->spec = tarnwick::main::make_app_spec(tarnwick::main::make_invoke_key());
    return nullptr;
}

// The application context is built on a thread of its own with a large stack and waited for;
// any failure here stops the process at once.
tarnwick::webview::AppSpec build_context_on_own_thread() {
    ContextJob job;
    pthread_attr_t attr;
    pthread_t thread;
    if (pthread_attr_init(&attr) != 0 || pthread_attr_setstacksize(&attr, context_stack_bytes) != 0 ||
        pthread_create(&thread, &attr, build_context, &job) != 0) {
        std::fputs("Tarnwick: could not start the context thread\n", stderr);
        std::abort();
    }
    pthread_attr_destroy(&attr);
    pthread_join(thread, nullptr);
    if (job.spec.assets == nullptr || job.spec.assets->find("/index.html") == nullptr) {
        std::fputs("Tarnwick: the embedded page is missing\n", stderr);
        std::abort();
    }
    return std::move(job.spec);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--ai-mask") == 0) return tarnwick::ai::ai_mask_worker();

    tarnwick::keep_freed_memory_for_reuse();
    std::string error;
    int code = tarnwick::webview::run_app(build_context_on_own_thread(), error);
    if (code < 0) {
        std::fprintf(stderr, "error while running Tarnwick: %s\n", error.c_str());
        std::abort();
    }
    return code;
}
