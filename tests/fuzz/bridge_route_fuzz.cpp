// The command bridge over a run of arbitrary requests (method, path, headers, body; requests
// parted by a line "===") against one bridge, so upload pieces stored by one request are joined
// by a later one. Routing never throws; a request without the right key runs nothing and gets
// 403; a command call never carries the key.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "webview/bridge.hpp"

using namespace tarnwick;
using namespace tarnwick::webview;

namespace {

constexpr std::string_view key = "k3y";
constexpr std::string_view request_separator = "\n===\n";

// One request as text: "METHOD PATH", then "name: value" lines up to a blank line, then the body.
IpcRequest parse_request(std::string_view text) {
    IpcRequest request;
    auto next_line = [&text] {
        const std::size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return line;
    };
    const std::string_view first = next_line();
    const std::size_t space = first.find(' ');
    request.method = std::string(first.substr(0, space));
    if (space != std::string_view::npos) request.path = std::string(first.substr(space + 1));
    while (!text.empty()) {
        const std::string_view line = next_line();
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        std::string_view value = colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        if (value.starts_with(' ')) value.remove_prefix(1);
        request.headers.add(std::string(line.substr(0, colon)), std::string(value));
    }
    request.body.assign(text.begin(), text.end());
    return request;
}

bool names_key(const Headers& headers) {
    for (const auto& [name, value] : headers.all()) {
        std::string lower = name;
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (lower == invoke_key_header) return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest = fuzz::as_text(data, size);
    Bridge bridge{std::string(key), "app://localhost"};
    for (int round = 0; round < 16 && !rest.empty(); ++round) {
        const std::size_t cut = rest.find(request_separator);
        IpcRequest request = parse_request(rest.substr(0, cut));
        rest.remove_prefix(cut == std::string_view::npos ? rest.size() : cut + request_separator.size());
        const bool preflight = request.method == "OPTIONS";
        const bool keyed = key_matches(key, request.headers.find(invoke_key_header));
        const Routed routed = bridge.route(std::move(request));
        if (preflight) {
            fuzz::check(routed.kind == Routed::Kind::finished && routed.response.status == 204, "a preflight did more than answer");
            continue;
        }
        if (!keyed) {
            fuzz::check(routed.kind == Routed::Kind::finished && routed.response.status == 403,
                        "a request without the key was not refused");
            continue;
        }
        if (routed.kind == Routed::Kind::command) fuzz::check(!names_key(routed.headers), "a command call carries the key");
        if (routed.kind == Routed::Kind::finished) fuzz::check(routed.response.status == 200, "an answer has another status");
    }
    return 0;
}
