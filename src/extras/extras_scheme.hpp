// The "extras" scheme: how the page reads files of the installed package (sample images, extra
// template zips). Requests need nobody signed in; the folder is only read. The answer is built
// here as plain data; the program hands it to the web view on the main thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick::extras {

namespace msg {
inline constexpr std::string_view not_in_extras = "Not in the extras.";
inline constexpr std::string_view file_unreadable = "Could not read the file.";
}

/// One answer of the scheme: status, headers (always Content-Type, Access-Control-Allow-Origin
/// "*" and Cache-Control "no-cache") and body.
struct SchemeAnswer {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::vector<std::uint8_t> body;
};

SchemeAnswer extras_response(int status, std::string_view content_type, std::vector<std::uint8_t> body);

/// The content type of a file by the text after the last "." of its path, ASCII letters compared
/// in lower case: images, json, js/mjs, wasm, zip, txt/md; application/octet-stream otherwise.
std::string_view extras_content_type(std::string_view path);

/// Answers a request for `request_path` (the URI's path, still percent-encoded) from `folder`:
/// leading "/" removed, %XX decoded, then a plain relative path to an existing file
/// (`resolve_extras_file`) answers 200 with its bytes; anything else 404 "Not in the extras."; a
/// file that cannot be read 500 "Could not read the file.". Any thread.
SchemeAnswer serve_extras_file_in(const std::filesystem::path& folder, std::string_view request_path);

/// `serve_extras_file_in` of the extras folder worked out now.
SchemeAnswer serve_extras_file(std::string_view request_path);

}  // namespace tarnwick::extras
