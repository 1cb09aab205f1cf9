// The portable half of the command bridge: key check, upload pieces, arguments and answers.
#include "webview/bridge.hpp"

#include "shared/text.hpp"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <exception>
#include <span>
#include <system_error>
#include <thread>

namespace tarnwick::webview {

namespace {

constexpr std::string_view upload_prefix = "__upload/";
constexpr std::string_view window_prefix = "__window/";

Bytes to_bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::size_t> parse_count(std::string_view text) {
    std::size_t value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Upload ids come from the page: keep them short and plain so they cannot grow the map's keys.
bool is_upload_id(std::string_view id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-' || c == '_'))
            return false;
    return true;
}

// `lower` is already lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower) {
    if (text.size() != lower.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != lower[i]) return false;
    }
    return true;
}

bool is_json_body(const Headers& headers) {
    auto type = headers.find("content-type");
    if (!type) return false;
    std::string_view media = type->substr(0, type->find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t')) media.remove_suffix(1);
    while (!media.empty() && (media.front() == ' ' || media.front() == '\t')) media.remove_prefix(1);
    return equals_ignoring_case(media, "application/json");
}

// Commands never see the key: nothing they log or echo can leak it.
Headers without_key(const Headers& headers) {
    Headers kept;
    for (const auto& [name, value] : headers.all())
        if (!equals_ignoring_case(name, invoke_key_header)) kept.add(name, value);
    return kept;
}

}  // namespace

// ---- uploads ----------------------------------------------------------------------------------

Result<void> UploadStore::put(std::string_view id, std::size_t index, Bytes piece, Clock::time_point now) {
    std::lock_guard lock(mutex_);
    for (auto it = uploads_.begin(); it != uploads_.end();) {
        if (now - it->second.touched > abandoned_after) it = uploads_.erase(it);
        else ++it;
    }
    auto it = uploads_.find(id);
    if (it == uploads_.end()) it = uploads_.emplace(std::string(id), Upload{}).first;
    Upload& upload = it->second;
    upload.touched = now;
    if (upload.refused) return fail(std::string(msg::upload_too_large));
    if (index >= max_pieces) {
        upload.refused = true;
        upload.pieces.clear();
        return fail(std::string(msg::upload_too_large), "piece index " + std::to_string(index));
    }
    auto old = upload.pieces.find(index);
    std::size_t replaced = old == upload.pieces.end() ? 0 : old->second.size();
    if (upload.total_bytes - replaced + piece.size() > max_upload_bytes_) {
        // The pieces are dropped now rather than at the command call: 1 GiB is a lot to hold.
        upload.refused = true;
        upload.pieces.clear();
        upload.total_bytes = 0;
        return fail(std::string(msg::upload_too_large));
    }
    upload.total_bytes = upload.total_bytes - replaced + piece.size();
    upload.pieces[index] = std::move(piece);
    return {};
}

Result<Bytes> UploadStore::take(std::string_view id, std::size_t count) {
    Upload upload;
    {
        std::lock_guard lock(mutex_);
        auto it = uploads_.find(id);
        if (it == uploads_.end()) return fail(std::string(msg::upload_incomplete), "unknown upload");
        upload = std::move(it->second);
        uploads_.erase(it);
    }
    if (upload.refused) return fail(std::string(msg::upload_too_large));
    // Pieces are keyed by index, so a complete upload has exactly the keys 0..count-1.
    if (count == 0 || upload.pieces.size() != count || upload.pieces.rbegin()->first != count - 1)
        return fail(std::string(msg::upload_incomplete), "pieces missing or extra");
    Bytes joined;
    joined.reserve(upload.total_bytes);
    for (auto& [index, piece] : upload.pieces) {
        joined.insert(joined.end(), piece.begin(), piece.end());
        Bytes().swap(piece);
    }
    return joined;
}

std::size_t UploadStore::pending_uploads() const {
    std::lock_guard lock(mutex_);
    return uploads_.size();
}

// ---- routing ----------------------------------------------------------------------------------

Bridge::Bridge(std::string invoke_key, std::string page_origin)
    : invoke_key_(std::move(invoke_key)), page_origin_(std::move(page_origin)) {}

Routed Bridge::route(IpcRequest request) {
    try {
        if (request.method == "OPTIONS") {
            // A CORS preflight carries no key; it learns what may be sent and runs nothing.
            Routed r;
            r.response.status = 204;
            r.response.headers = {{"Access-Control-Allow-Origin", page_origin_},
                                  {"Access-Control-Allow-Methods", "POST"},
                                  {"Access-Control-Allow-Headers", "*"},
                                  {"Access-Control-Max-Age", "600"}};
            return r;
        }
        if (!key_matches(invoke_key_, request.headers.find(invoke_key_header))) {
            std::fputs("Tarnwick: dropped a command call without the right invoke key\n", stderr);
            Routed r;
            r.response.status = 403;
            return r;
        }
        std::string_view path = request.path;
        if (request.method != "POST" || path.empty() || path.front() != '/')
            return finished(Answer::of_error(std::string(msg::not_a_call)));
        path.remove_prefix(1);
        if (path.starts_with(upload_prefix)) return route_upload(path.substr(upload_prefix.size()), request);
        if (path.starts_with(window_prefix)) return route_window(path.substr(window_prefix.size()), request);
        return route_command(path, request);
    } catch (const std::exception& e) {
        // bad_alloc on a huge body, mostly; the page gets a sentence, the log gets the cause.
        std::fprintf(stderr, "Tarnwick: a command call could not be read: %s\n", e.what());
        return finished(Answer::of_error(std::string(msg::command_failed)));
    }
}

Routed Bridge::finished(Answer answer) const {
    Routed r;
    r.response = encode(std::move(answer));
    return r;
}

Routed Bridge::route_upload(std::string_view rest, IpcRequest& request) {
    std::size_t slash = rest.find('/');
    std::string_view id = rest.substr(0, slash);
    auto index = slash == std::string_view::npos ? std::nullopt : parse_count(rest.substr(slash + 1));
    if (!is_upload_id(id) || !index) return finished(Answer::of_error(std::string(msg::not_a_call)));
    auto stored = uploads_.put(id, *index, std::move(request.body));
    return finished(stored ? Answer::null() : Answer::of_error(stored.error().message));
}

Routed Bridge::route_window(std::string_view action, const IpcRequest& request) const {
    using Action = WindowRequest::Action;
    Routed r;
    r.kind = Routed::Kind::window;
    if (action == "destroy" || action == "dropped") {
        r.window.action = action == "destroy" ? Action::destroy : Action::dropped_list;
        return r;
    }
    Json args = Json::parse(request.body.begin(), request.body.end(), nullptr, false);
    if (!args.is_object()) return finished(Answer::of_error(std::string(msg::not_a_call)));
    if (action == "dropped-file") {
        const Json& drop = args["drop"];
        const Json& index = args["index"];
        if (!drop.is_number_unsigned() || !index.is_number_unsigned())
            return finished(Answer::of_error(std::string(msg::not_a_call)));
        r.window.action = Action::dropped_file;
        r.window.drop = drop.get<std::uint64_t>();
        r.window.index = index.get<std::size_t>();
        return r;
    }
    if (action != "theme") return finished(Answer::of_error(std::string(msg::not_a_call)));
    auto theme = args.find("theme");
    bool known = theme != args.end() && (theme->is_null() || *theme == "light" || *theme == "dark");
    if (!known) return finished(Answer::of_error(std::string(msg::bad_theme)));
    r.window.action = Action::set_theme;
    if (theme->is_string()) r.window.theme = theme->get<std::string>();
    return r;
}

Routed Bridge::route_command(std::string_view encoded_name, IpcRequest& request) {
    Routed r;
    r.kind = Routed::Kind::command;
    r.name = decode_uri_path(encoded_name);
    r.headers = without_key(request.headers);
    Bytes body = std::move(request.body);
    if (auto id = request.headers.find(upload_header)) {
        auto count = request.headers.find(pieces_header);
        auto n = count ? parse_count(*count) : std::nullopt;
        auto joined = uploads_.take(*id, n.value_or(0));
        if (!joined) return finished(Answer::of_error(joined.error().message));
        body = std::move(joined.value());
    }
    if (!is_json_body(request.headers)) {
        r.payload = Payload::of_raw(std::move(body));
        return r;
    }
    Json args = Json::parse(body.begin(), body.end(), nullptr, false);
    if (args.is_discarded()) return finished(Answer::of_error(std::string(msg::bad_json)));
    r.payload = Payload::of_json(std::move(args));
    return r;
}

namespace {

// WebKit hands a scheme response to the page in small chunks, one main-loop turn each, which
// caps large answers at roughly 12-15 MiB/s. Workspace JSON shrinks about tenfold even at the
// fastest zlib level, and the page inflates it natively (DecompressionStream), so long JSON
// answers travel compressed (from compress_from_bytes on).
std::optional<Bytes> gzip_fast(std::span<const std::uint8_t> in) {
    z_stream z{};
    if (deflateInit2(&z, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) return std::nullopt;
    Bytes out(deflateBound(&z, static_cast<uLong>(in.size())));
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (result != Z_STREAM_END) return std::nullopt;
    return out;
}

// Where a part that would end at `end` ends instead: never inside a UTF-8 sequence, so each
// part of a text decodes on its own.
std::size_t part_end(const Bytes& body, std::size_t end) {
    if (end >= body.size()) return body.size();
    std::size_t at = end;
    // At most three continuation bytes follow a lead byte.
    while (at > end - std::min<std::size_t>(end, 3) && (body[at] & 0xC0) == 0x80) --at;
    return (body[at] & 0xC0) == 0x80 ? end : at;
}

// Gzip-compresses `body` in place when it is long enough, as `compressed_parts` members of
// about equal input each, and notes the members' sizes in `parts`; true when it did. The members
// are compressed side by side: one after another they held a workspace load for a few hundred
// milliseconds.
bool compress_long(Bytes& body, std::vector<std::size_t>& parts) {
    if (body.size() < compress_from_bytes || body.size() > UINT32_MAX) return false;
    const std::size_t step = (body.size() + compressed_parts - 1) / compressed_parts;
    std::vector<std::span<const std::uint8_t>> inputs;
    std::size_t at = 0;
    for (std::size_t part = 1; part <= compressed_parts && at < body.size(); ++part) {
        // Each cut aims at its even share of the whole, so a cut moved back to a character's
        // start only lengthens the next part.
        const std::size_t end = part == compressed_parts ? body.size() : part_end(body, part * step);
        inputs.push_back(std::span<const std::uint8_t>(body).subspan(at, end - at));
        at = end;
    }
    std::vector<std::optional<Bytes>> members(inputs.size());
    {
        std::vector<std::jthread> helpers;
        for (std::size_t i = 1; i < inputs.size(); ++i) {
            try {
                helpers.emplace_back([&members, &inputs, i] { members[i] = gzip_fast(inputs[i]); });
            } catch (const std::system_error&) {
                members[i] = gzip_fast(inputs[i]);   // no thread to be had: compressed here
            }
        }
        members[0] = gzip_fast(inputs[0]);
    }
    Bytes packed;
    std::vector<std::size_t> sizes;
    for (auto& member : members) {
        if (!member) return false;
        packed.insert(packed.end(), member->begin(), member->end());
        sizes.push_back(member->size());
    }
    body = std::move(packed);
    parts = std::move(sizes);
    return true;
}

std::string parts_text(const std::vector<std::size_t>& parts) {
    std::string out;
    for (std::size_t size : parts) {
        if (!out.empty()) out += ',';
        out += std::to_string(size);
    }
    return out;
}

}  // namespace

PreparedText prepare_text(std::string_view text) {
    PreparedText out;
    out.body = to_bytes(text::to_valid_utf8(text));
    out.gzip = compress_long(out.body, out.parts);
    return out;
}

IpcResponse Bridge::encode(Answer answer) const {
    IpcResponse out;
    bool compressed = false;
    std::vector<std::size_t> parts;
    std::string_view kind = "json";
    std::string_view type = "application/json";
    try {
        switch (answer.kind) {
        case Answer::Kind::json: {
            if (answer.value.is_string() && answer.value.get_ref<const std::string&>().size() >= compress_from_bytes) {
                // A long text (the workspace) goes as its own bytes: escaping it as a JSON string
                // here and parsing it again in the page would cost a few hundred milliseconds.
                kind = "text";
                type = "text/plain; charset=utf-8";
                PreparedText ready = answer.prepared ? *answer.prepared
                                                     : prepare_text(answer.value.get_ref<const std::string&>());
                out.body = std::move(ready.body);
                compressed = ready.gzip;
                parts = std::move(ready.parts);
            } else {
                out.body = to_bytes(answer.value.dump(-1, ' ', false, Json::error_handler_t::replace));
                compressed = compress_long(out.body, parts);
            }
            break;
        }
        case Answer::Kind::raw:
            kind = "raw";
            type = "application/octet-stream";
            out.body = std::move(answer.bytes);
            break;
        case Answer::Kind::error:
            kind = "error";
            type = "text/plain; charset=utf-8";
            out.body = to_bytes(answer.error);
            break;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarnwick: an answer could not be encoded: %s\n", e.what());
        kind = "error";
        type = "text/plain; charset=utf-8";
        out.body = to_bytes(msg::command_failed);
    }
    out.headers = {{"Content-Type", std::string(type)},
                   {std::string(answer_header), std::string(kind)},
                   {"Access-Control-Allow-Origin", page_origin_},
                   {"Access-Control-Expose-Headers", std::string(answer_header) + ", " + std::string(encoding_header) +
                                                         ", " + std::string(parts_header)},
                   {"Cache-Control", "no-store"}};
    if (compressed) {
        out.headers.emplace_back(std::string(encoding_header), "gzip");
        out.headers.emplace_back(std::string(parts_header), parts_text(parts));
    }
    return out;
}

// ---- helpers ----------------------------------------------------------------------------------

bool names_command(const IpcRequest& request) {
    std::string_view path = request.path;
    if (request.method != "POST" || !path.starts_with('/')) return false;
    path.remove_prefix(1);
    return !path.starts_with(upload_prefix) && !path.starts_with(window_prefix);
}

bool key_matches(std::string_view expected, std::optional<std::string_view> given) {
    if (expected.empty() || !given) return false;
    // Every byte of the expected key is looked at whatever the input, so the time taken says
    // nothing about how long a guessed prefix was.
    unsigned char diff = given->size() == expected.size() ? 0 : 1;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        unsigned char g = i < given->size() ? static_cast<unsigned char>((*given)[i]) : 0;
        diff |= static_cast<unsigned char>(static_cast<unsigned char>(expected[i]) ^ g);
    }
    return diff == 0;
}

void dispatch_call(const CommandHandler& handler, Call call) {
    Responder responder = call.responder;
    std::string name = call.name;
    bool known = false;
    try {
        known = handler && handler(std::move(call));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tarnwick: command %s threw: %s\n", name.c_str(), e.what());
        if (!responder.answered()) responder.answer(Answer::of_error(std::string(msg::command_failed)));
        return;
    } catch (...) {
        std::fprintf(stderr, "Tarnwick: command %s threw an unknown exception\n", name.c_str());
        if (!responder.answered()) responder.answer(Answer::of_error(std::string(msg::command_failed)));
        return;
    }
    if (!known) {
        if (responder.answered())
            std::fprintf(stderr, "Tarnwick: command %s answered but reported an unknown name\n", name.c_str());
        else
            responder.answer(Answer::of_error("Command " + name + " not found"));
    }
}

std::string decode_uri_path(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            int hi = hex_value(path[i + 1]), lo = hex_value(path[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(path[i]);
    }
    return out;
}

}  // namespace tarnwick::webview
