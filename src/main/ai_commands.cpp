/*
 * Runs the background removal for one call: it finds the extras folder, reads the model's
 * description, and passes a job with the picture to ai::run_mask. Each step that fails ends the
 * call with its own error answer, so later steps can use the earlier results without testing them
 * again. The folder and description are looked up on every call, so a package installed in between
 * is noticed.
 */
#include "main/ai_commands.hpp"

#include "ai/request.hpp"
#include "ai/worker.hpp"
#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/data_folder.hpp"
#include "shared/files.hpp"
#include "shared/os.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using json::Json;

namespace {

bool is_nonempty_text(const Json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty();
}

// TODO(#18): the extras module's extras_folder() replaces this: the package beside the
// executable when it has a description, else the one in the default data folder.
fs::path installed_extras_folder() {
    const fs::path beside = exe_folder() / "extras";
    // Only the presence of the file is tested, not its content: a package beside the executable is
    // chosen even when its description turns out to be unusable, and the data folder is not tried
    // then.
    if (auto entry = files::examine(beside / "extras.json"); entry.ok() && entry->is_file) return beside;
    return default_data_folder() / "extras";
}

Result<fs::path> running_executable() {
    auto self = executable_path();
    if (!self) return fail("The program could not find its own file.");
    return *self;
}

}  // namespace

// TODO(#18): the extras module's manifest reader replaces the reading and the format check.
std::optional<Json> installed_background(const fs::path& folder) {
    auto text = files::read_all_text(folder / "extras.json");
    if (!text.ok()) return std::nullopt;
    Json manifest = Json::parse(*text, nullptr, false);
    // Bad JSON gives a discarded value, which is not an object and so ends here too.
    if (!manifest.is_object() || json::json_get_str(manifest, "format") != "tarnwick-extras") return std::nullopt;
    auto background = manifest.find("background");
    if (background == manifest.end() || !background->is_object()) return std::nullopt;
    auto native = background->find("native");
    if (native == background->end() || !native->is_object() || !is_nonempty_text(*native, ai::runtime_key) ||
        !is_nonempty_text(*background, "model"))
        return std::nullopt;
    return *background;
}

ai::MaskJob mask_job_from_extras(const fs::path& folder, const Json& background, const fs::path& executable) {
    ai::MaskJob job;
    job.extras_folder = folder;
    job.spec = background;
    job.size = ai::spec_size(background);
    auto memory = background.find("memoryMb");
    // 0, -5, 6500.5 and "8000" fail this test and leave the job's own default in place.
    if (memory != background.end() && memory->is_number_integer() && memory->get<std::int64_t>() > 0)
        job.memory_mb = memory->get<std::uint64_t>();
    job.executable = executable;
    return job;
}

Answer cmd_ai_mask(const webview::Call& call) {
    const fs::path folder = installed_extras_folder();
    // The package is checked before the body, so a missing model is reported even when the payload
    // is wrong too.
    auto background = installed_background(folder);
    if (!background) return error_answer(ai::msg::not_installed);
    auto executable = running_executable();
    if (!executable) return error_answer(executable.error());
    auto body = expect_raw_body(call.payload);
    if (!body) return error_answer(body.error());
    auto mask = ai::run_mask(mask_job_from_extras(folder, *background, *executable), *body);
    if (!mask) return error_answer(mask.error());
    return Answer::of_bytes(std::move(*mask));
}

}  // namespace tarnwick::main
