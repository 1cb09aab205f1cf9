// What the background-removal tests share: an extras folder holding the real runtime library
// and generated models, pictures of one colour, and the real program run as the worker.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ai/request.hpp"
#include "onnx_model.hpp"
#include "shared/json.hpp"
#include "shared/temp_folder.hpp"

extern char** environ;

namespace tarnwick::testing {

namespace fs = std::filesystem;
using ai::Bytes;
using json::Json;

inline fs::path runtime_library() {
    const char* from_env = std::getenv("TARNWICK_TEST_ORT");
    return from_env && *from_env ? fs::path(from_env) : fs::path(TARNWICK_TEST_ORT);
}

inline fs::path program() { return TARNWICK_BIN_PATH; }

/// An extras folder with runtime/libonnxruntime.so.1 (a copy of the real library) and models
/// written on request. Fails the test when the library has not been fetched.
class ExtrasFolder {
public:
    ExtrasFolder() {
        if (!fs::is_regular_file(runtime_library()))
            ADD_FAILURE() << runtime_library() << " is missing: run tools/fetch-onnxruntime.sh (ctest runs it).";
        fs::create_directories(folder_ / "runtime");
        fs::copy_file(runtime_library(), folder_ / "runtime/libonnxruntime.so.1");
    }
    const fs::path& path() const { return folder_.path(); }
    /// Writes `bytes` as `name` and returns the name.
    std::string model(const std::string& name, const std::string& bytes) const {
        write_text(folder_ / name, bytes);
        return name;
    }
    /// A description running `model` with the copied runtime, plus `extra` keys.
    static Json spec(const std::string& model, std::uint64_t size, Json extra = Json::object()) {
        Json s = {{"size", size}, {"model", model}, {"native", {{"linux", "runtime/libonnxruntime.so.1"}}}};
        s.update(extra);
        return s;
    }

private:
    TempFolder folder_;
};

/// One extras folder for the whole test program, so the runtime is copied and loaded once.
inline const ExtrasFolder& shared_extras() {
    static const ExtrasFolder folder;
    return folder;
}

/// size x size pixels of one colour (alpha 255).
inline Bytes picture(std::uint64_t size, std::uint8_t r, std::uint8_t g = 0, std::uint8_t b = 0) {
    Bytes out;
    out.reserve(size * size * 4);
    for (std::uint64_t i = 0; i < size * size; ++i) out.insert(out.end(), {r, g, b, 255});
    return out;
}

inline Bytes request_for(const fs::path& extras, const Json& spec, const Bytes& pixels) {
    return ai::frame_request(json::dump_compact(Json{{"extras", extras.string()}, {"spec", spec}}), pixels);
}

/// The answer frame for an height x width mask of one byte.
inline Bytes mask_of(std::uint32_t width, std::uint32_t height, std::uint8_t value) {
    Bytes out;
    for (std::uint32_t v : {width, height})
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    out.insert(out.end(), static_cast<std::size_t>(width) * height, value);
    return out;
}

struct WorkerRun {
    int exit_code = -1;
    Bytes out;
    std::string err;
};

/// The real program as the worker, with `request` as its standard input; its standard output
/// goes to `out_path` (a file in `scratch` when empty).
inline WorkerRun run_worker(const Bytes& request, const std::string& out_path = {}) {
    TempFolder scratch;
    const fs::path in = scratch / "in", out = out_path.empty() ? scratch / "out" : fs::path(out_path),
                   err = scratch / "err";
    write_text(in, std::string(request.begin(), request.end()));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::string exe = program().string(), flag = "--ai-mask";
    char* argv[] = {exe.data(), flag.data(), nullptr};
    pid_t pid = -1;
    WorkerRun run;
    if (posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv, environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    if (out_path.empty()) {
        const std::string text = read_text(out);
        run.out.assign(text.begin(), text.end());
    }
    run.err = read_text(err);
    return run;
}

}  // namespace tarnwick::testing
