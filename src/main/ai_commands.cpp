#include "main/ai_commands.hpp"

#include "extras/extras_folder.hpp"
#include "extras/extras_manifest.hpp"
#include "main/answers.hpp"
#include "main/args.hpp"
#include "shared/os.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;

namespace {

Result<fs::path> running_executable() {
    auto self = executable_path();
    if (!self) return fail("The program could not find its own file.");
    return *self;
}

}  // namespace

ai::MaskJob mask_job_from_extras(const fs::path& folder, const extras::AiSpec& spec, const fs::path& executable) {
    ai::MaskJob job;
    job.extras_folder = folder;
    job.spec = spec.raw;
    job.size = spec.size;
    job.memory_mb = spec.memory_mb;
    job.executable = executable;
    return job;
}

Answer cmd_ai_mask(const webview::Call& call) {
    const fs::path folder = extras::extras_folder();
    auto spec = extras::installed_ai_spec(folder);
    if (!spec) return error_answer(spec.error());
    if (!spec->has_value()) return error_answer(ai::msg::not_installed);
    auto executable = running_executable();
    if (!executable) return error_answer(executable.error());
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    auto mask = ai::run_mask(mask_job_from_extras(folder, **spec, *executable), *body);
    if (!mask) return error_answer(mask.error());
    return Answer::of_bytes(std::move(*mask));
}

}  // namespace tarnwick::main
