/*
 * Joins the extras module to the page: it supplies the folders, answers the two commands and
 * serves the package's files. `use_install_places` has to run before an install, which calls the
 * function stored there to find its target.
 */
#include "main/extras_commands.hpp"

#include "extras/extras_folder.hpp"
#include "extras/extras_install.hpp"
#include "extras/extras_manifest.hpp"
#include "extras/extras_scheme.hpp"
#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/data_folder.hpp"
#include "main/sign_in_lock.hpp"
#include "shared/memory.hpp"
#include "webview/scheme_async.hpp"

namespace tarnwick::main {

using webview::Call;
using webview::Json;

void use_install_places() {
    // Stores a function rather than the folders, so they are asked for at each use and not when
    // this runs.
    extras::install_places() = [] { return extras::InstallPlaces{exe_folder(), default_data_folder()}; };
}

Answer cmd_extras_status(const Call&) {
    return Answer::of_json(extras::extras_status_answer(extras::extras_folder(), system_memory_mb()));
}

Answer cmd_extras_install(const Call& call) {
    // Comes first, so a refused caller causes no work on the package.
    if (auto allowed = require_right(Right::admin); !allowed) return error_answer(allowed.error());
    const std::filesystem::path target = extras::extras_install_target(extras::install_places()());
    auto zip = expect_raw_body(call.payload);
    if (!zip) return error_answer(zip.error());
    // `*zip` is a view into the call's payload, which stays alive until this returns.
    auto installed = extras::install_extras(target, *zip);
    if (!installed) return error_answer(installed.error());
    // Reached only after a successful install, so failed attempts add no entry here.
    log_activity_if_unlocked("extras.install", installed->name, Json::object());
    return Answer::of_json(std::move(installed->status));
}

webview::SchemeHandler extras_scheme() {
    return webview::threaded_scheme("extras", [](const std::string& path) {
        extras::SchemeAnswer answer = extras::serve_extras_file(path);
        webview::SchemeResponse response;
        response.status = answer.status;
        response.headers = std::move(answer.headers);
        response.body = std::move(answer.body);
        return response;
    });
}

}  // namespace tarnwick::main
