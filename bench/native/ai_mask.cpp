// Medians of a background removal of a 1024 x 1024 picture through ai_mask's run (a fresh worker
// process, the picture and the mask through pipes) beside the same model run directly in this
// process, as the worker runs it. The model is a chain of matrix products sized to take about
// one second here, so the ratio shows what the process, the runtime's loading and the pipes add.
// Prints; never passes or fails.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "ai/client.hpp"
#include "ai/request.hpp"
#include "ai/worker.hpp"
#include "median.hpp"
#include "onnx_model.hpp"
#include "shared/json.hpp"

namespace fs = std::filesystem;
using namespace tarnwick;
using tarnwick::bench::median_ms;

namespace {

constexpr std::uint64_t size = 1024;
constexpr int runs = 5;

void write_file(const fs::path& path, const std::string& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) std::exit(1);
    std::fclose(f);
}

}  // namespace

int main() {
    const char* env_runtime = std::getenv("TARNWICK_TEST_ORT");
    const fs::path runtime = env_runtime && *env_runtime ? fs::path(env_runtime) : fs::path(TARNWICK_TEST_ORT);
    if (!fs::is_regular_file(runtime)) {
        std::fprintf(stderr, "%s is missing: run tools/fetch-onnxruntime.sh first.\n", runtime.c_str());
        return 1;
    }
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-bench-ai-" + std::to_string(getpid()));
    fs::create_directories(folder / "runtime");
    fs::copy_file(runtime, folder / "runtime/libonnxruntime.so.1", fs::copy_options::overwrite_existing);
    const json::Json spec = {{"size", size}, {"model", "model.onnx"}, {"native", {{"linux", "runtime/libonnxruntime.so.1"}}}};
    ai::Bytes pixels(size * size * 4, 200);
    const ai::Bytes request = ai::frame_request(json::dump_compact({{"extras", folder.string()}, {"spec", spec}}), pixels);
    const int threads = ai::worker_threads(std::thread::hardware_concurrency());
    auto direct = [&] {
        if (!ai::answer_request(request, threads)) std::exit(1);
    };

    // Calibrate: the number of matrix products that takes about one second directly.
    int layers = 4;
    write_file(folder / "model.onnx", testing::onnx::matmul_model(size, layers));
    direct();   // loads the runtime once
    const double per_layer = median_ms(1, direct) / layers;
    layers = std::max(1, static_cast<int>(1000.0 / per_layer));
    write_file(folder / "model.onnx", testing::onnx::matmul_model(size, layers));

    ai::MaskJob job;
    job.extras_folder = folder;
    job.spec = spec;
    job.size = size;
    job.memory_mb = 1;
    job.executable = TARNWICK_BIN_PATH;
    auto through_command = [&] {
        if (!ai::run_mask(job, pixels)) std::exit(1);
    };

    // The fixed part of the overhead: a worker that starts, loads the runtime and a tiny model.
    write_file(folder / "tiny.onnx", testing::onnx::red_channel_model(4));
    ai::MaskJob tiny = job;
    tiny.size = 4;
    tiny.spec["size"] = 4;
    tiny.spec["model"] = "tiny.onnx";
    const ai::Bytes tiny_pixels(4 * 4 * 4, 200);
    const double tiny_run = median_ms(runs, [&] {
        if (!ai::run_mask(tiny, tiny_pixels)) std::exit(1);
    });

    const double in_process = median_ms(runs, direct);
    const double command = median_ms(runs, through_command);
    std::printf("ai_mask %llu x %llu, %d matrix products, median of %d\n", static_cast<unsigned long long>(size),
                static_cast<unsigned long long>(size), layers, runs);
    std::printf("  model run in this process   %8.1f ms\n", in_process);
    std::printf("  through ai_mask's worker    %8.1f ms\n", command);
    std::printf("  overhead                    %8.1f ms  (ratio %.3f, target below 1.2)\n", command - in_process,
                command / in_process);
    std::printf("  a 4 x 4 model through ai_mask's worker (process start, runtime loading) %.1f ms\n", tiny_run);
    fs::remove_all(folder);
    return 0;
}
