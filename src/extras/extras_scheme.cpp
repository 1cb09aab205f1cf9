/*
 * Answers a request for a file of the extras folder with a status, headers and the whole file as
 * body. The path is stripped of leading slashes and decoded, resolve_extras_file turns it into a
 * file or refuses it, and the bytes are read. Successes and failures alike are built by
 * extras_response, so they carry the same three headers.
 */
#include "extras/extras_scheme.hpp"

#include <array>

#include "extras/extras_folder.hpp"
#include "shared/files.hpp"
#include "shared/text.hpp"

namespace tarnwick::extras {

namespace {

constexpr std::string_view plain_text = "text/plain";

struct TypeByExtension {
    std::string_view ext;
    std::string_view type;
};

// The row with the empty extension must stay last: extras_content_type takes its fallback from the
// back of the table.
constexpr std::array<TypeByExtension, 14> content_types{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"gif", "image/gif"},
    {"webp", "image/webp"},
    {"svg", "image/svg+xml"},
    {"json", "application/json"},
    {"js", "text/javascript"},
    {"mjs", "text/javascript"},
    {"wasm", "application/wasm"},
    {"zip", "application/zip"},
    {"txt", "text/plain; charset=utf-8"},
    {"md", "text/plain; charset=utf-8"},
    {"", "application/octet-stream"},
}};

// Only A to Z change; other bytes, such as those of UTF-8 letters, pass through whatever the
// locale.
std::string ascii_lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

SchemeAnswer text_answer(int status, std::string_view sentence) {
    return extras_response(status, plain_text, std::vector<std::uint8_t>(sentence.begin(), sentence.end()));
}

}  // namespace

SchemeAnswer extras_response(int status, std::string_view content_type, std::vector<std::uint8_t> body) {
    SchemeAnswer answer;
    answer.status = status;
    answer.headers = {{"Content-Type", std::string(content_type)},
                      {"Access-Control-Allow-Origin", "*"},
                      {"Cache-Control", "no-cache"}};
    answer.body = std::move(body);
    return answer;
}

std::string_view extras_content_type(std::string_view path) {
    // The last dot of the whole path counts: "a/Photo.JPG" gives "jpg", while "v1.2/readme" gives
    // "2/readme", which matches no row and falls to the last one.
    const std::size_t dot = path.rfind('.');
    const std::string ext = dot == std::string_view::npos ? std::string() : ascii_lower(path.substr(dot + 1));
    for (const TypeByExtension& row : content_types)
        if (!ext.empty() && row.ext == ext) return row.type;
    return content_types.back().type;
}

SchemeAnswer serve_extras_file_in(const std::filesystem::path& folder, std::string_view request_path) {
    while (!request_path.empty() && request_path.front() == '/') request_path.remove_prefix(1);
    // Decoded before resolving, so the check sees the real name: "%2e%2e/x" arrives there as
    // "../x". The content type below uses the same decoded text.
    const std::string relative = text::percent_decode(request_path);
    const auto file = resolve_extras_file(folder, relative);
    if (!file) return text_answer(404, msg::not_in_extras);
    auto bytes = files::read_all(*file);
    if (!bytes.ok()) return text_answer(500, msg::file_unreadable);
    return extras_response(200, extras_content_type(relative), std::move(*bytes));
}

SchemeAnswer serve_extras_file(std::string_view request_path) {
    return serve_extras_file_in(extras_folder(), request_path);
}

}  // namespace tarnwick::extras
