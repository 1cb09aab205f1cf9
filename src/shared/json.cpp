#include "shared/json.hpp"

namespace tarnwick::json {

namespace {

// nlohmann's default handler throws on invalid UTF-8; a damaged stored string must not end
// the process, so every dump replaces it.
constexpr auto replace_invalid = Json::error_handler_t::replace;

}  // namespace

std::string canonical_json(const Json& value) { return value.dump(-1, ' ', false, replace_invalid); }

std::string dump_compact(const Json& value) { return value.dump(-1, ' ', false, replace_invalid); }

std::string dump_indented(const Json& value, int indent) {
    return value.dump(indent, ' ', false, replace_invalid);
}

std::string json_get_str(const Json& value, std::string_view key) {
    if (!value.is_object()) return {};
    auto it = value.find(key);
    if (it == value.end() || !it->is_string()) return {};
    return it->get<std::string>();
}

std::vector<Json> json_get_arr(const Json& value, std::string_view key) {
    if (!value.is_object()) return {};
    auto it = value.find(key);
    if (it == value.end() || !it->is_array()) return {};
    return std::vector<Json>(it->begin(), it->end());
}

}  // namespace tarnwick::json
