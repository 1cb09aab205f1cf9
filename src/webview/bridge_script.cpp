// The page end of the command bridge, bridge-script.js, embedded at build time and bound here to
// this process's invoke key.
#include "webview/bridge_script.hpp"

#include <nlohmann/json.hpp>

namespace tarnwick::webview {

namespace {

// bridge-script.js, one function expression, as the build embedded it (zero-terminated).
constexpr unsigned char script_source[] = {
#include "bridge-script.js.inc"
};

}  // namespace

std::string page_start_script(std::string_view invoke_key, bool reloaded) {
    std::string script(reinterpret_cast<const char*>(script_source), sizeof script_source - 1);
    // The file ends with its function expression; calling it runs the bridge with its arguments.
    script += "(";
    script += nlohmann::json(std::string(invoke_key)).dump();
    script += ", ";
    script += nlohmann::json(std::string(close_event_name)).dump();
    script += reloaded ? ", true" : ", false";
    script += ");\n";
    return script;
}

}  // namespace tarnwick::webview
