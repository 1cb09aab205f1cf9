#include "main/app.hpp"

#include <array>
#include <cstdint>

#include "main/app_config.hpp"
#include "main/commands.hpp"
#include "main/data_folder.hpp"
#include "main/extras_commands.hpp"
#include "main/sign_in_lock.hpp"
#include "main/storage.hpp"
#include "main/transfer_commands.hpp"
#include "shared/text.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::main {

namespace {

// The window's data (local storage, caches) always lives in the default data folder, whatever
// data-location.txt names, so view settings follow the program rather than the data. The
// workspace is read meanwhile, while the window and the page's processes start.
std::string setup_main_window(webview::WindowOptions& window) {
    // An import the last run left half done is finished before anything reads the workspace.
    finish_interrupted_import_at_start();
    start_early_read();
    window.webview_data_folder = default_data_folder() / "webview-data";
    return {};
}

}  // namespace

std::string make_invoke_key() {
    std::array<std::uint8_t, 16> key{};
    vault::random_bytes(key);
    return text::z85_encode(key);
}

webview::AppSpec make_app_spec(std::string invoke_key) {
    webview::AppSpec spec;
    spec.window.label = "main";
    spec.window.title = config::product_name;
    spec.window.width = config::window_width;
    spec.window.height = config::window_height;
    spec.window.min_width = config::window_min_width;
    spec.window.min_height = config::window_min_height;
    spec.window.start_page = "index.html";
    spec.window.icon_assets = {"/icons/32x32.png", "/icons/128x128.png", "/icons/256x256.png"};
    spec.invoke_key = std::move(invoke_key);
    spec.assets = &webview::embedded_assets();
    spec.setup = setup_main_window;
    spec.on_command = [](webview::Call&& call) { return dispatch_command(std::move(call)); };
    // Whoever is signed in is signed out, with a "signout" entry, when the window goes away.
    spec.on_destroyed = on_main_window_destroyed;
    use_install_places();
    spec.schemes.push_back(extras_scheme());
    return spec;
}

}  // namespace tarnwick::main
