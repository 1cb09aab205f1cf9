/*
 * Switches a folder to protected and signs its new admin in. The command reads both arguments
 * before touching anything, then hands them with two media callbacks to the body. The body makes
 * the folder, switches, logs and builds the answer, and puts the state into the process-wide slot
 * last; a failed folder or switch returns before that, leaving the slot as it was.
 */
#include "main/setup_command.hpp"

#include <utility>

#include "main/answers.hpp"
#include "main/args.hpp"
#include "main/services.hpp"
#include "main/sign_in_lock.hpp"
#include "media/media_store.hpp"
#include "shared/files.hpp"
#include "vault/activity_log.hpp"
#include "vault/crypto.hpp"
#include "vault/rights.hpp"
#include "vault/switch_on.hpp"

namespace tarnwick::main {

namespace fs = std::filesystem;
using webview::Json;

vault::MediaSealing media_sealing() {
    return {
        [](const fs::path& folder, const vault::SecretBytes& shared, const vault::SigningKey& signing) {
            return media::media_seal_library(folder, shared, signing);
        },
        [](const fs::path& folder, const vault::SignInState& state, const std::string& id) {
            return media::media_read_by_id(media::MediaContext{folder, &state}, id);
        },
    };
}

webview::Answer setup_vault(const fs::path& folder, std::string_view name, std::string_view password,
                            const vault::MediaSealing& media) {
    if (auto made = files::make_folders(folder); !made) return error_answer(made.error());
    auto switched = vault::switch_on(folder, name, password, media);
    if (!switched) return error_answer(switched.error());
    vault::SignInStatePtr& state = switched->state;
    (void)vault::log_activity(folder, *state, "vault.setup", "", Json::object(), *services().clock);
    Json answer{{"code", switched->code}, {"profile", vault::signin_profile(*state)}};
    // Wipes only the string in `switched`, and only after the answer above has taken its text for
    // the page.
    vault::wipe_text(switched->code);
    // Moves the state away, so the log entry and the profile, which both read it, have to come
    // first.
    lock_sign_in().store(std::move(state));
    return webview::Answer::of_json(std::move(answer));
}

webview::Answer cmd_vault_setup(const webview::Call& call) {
    auto name = args::text(call, "name");
    if (!name) return error_answer(name.error());
    auto password = args::text(call, "password");
    if (!password) return error_answer(password.error());
    webview::Answer answer = setup_vault(services().data_folder(), *name, *password, media_sealing());
    // The body works on views of this string, so it is wiped only once the answer exists, be it a
    // success or an error.
    vault::wipe_text(*password);
    return answer;
}

}  // namespace tarnwick::main
