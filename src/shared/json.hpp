// JSON as the native side writes and reads it: nlohmann::json values (objects keep their keys in
// byte-wise order), written only through these dumps so invalid UTF-8 in stored data becomes
// U+FFFD instead of ending the process, and the tolerant field readers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnwick::json {

using Json = nlohmann::json;

/// Compact text with keys in byte-wise order and no white space: the text over which signatures
/// and record comparisons are made. {"b":1,"a":[true,null,"x"]} gives {"a":[true,null,"x"],"b":1};
/// 1 and 1.0 stay different ("1", "1.0").
std::string canonical_json(const Json& value);

/// Compact text (the same as `canonical_json`); the one way to write JSON that the native side
/// stores or answers.
std::string dump_compact(const Json& value);

/// Text indented by `indent` spaces (vault.json and export manifests use 2).
std::string dump_indented(const Json& value, int indent);

/// The text of `key` when `value` is an object and the key holds a string; otherwise "".
std::string json_get_str(const Json& value, std::string_view key);

/// The elements of `key` when `value` is an object and the key holds an array; otherwise none.
std::vector<Json> json_get_arr(const Json& value, std::string_view key);

}  // namespace tarnwick::json
