// The command bridge between the page and native code, free of GTK: it turns one request of the
// "ipc" scheme into a command call, a window action or an immediate response, and turns answers
// back into responses. transport.hpp decides which thread does what; the WebKit side
// (ipc.wkg.cpp) only moves bytes between WebKit and the transport.
//
// Protocol (both ends are ours; the page end is bridge-script.js, run at document start):
//
//   page -> native   POST ipc://localhost/<command>          (<command> percent-encoded)
//     x-tarnwick-key: <invoke key>                           every request, uploads included
//     content-type: application/json                         body = JSON text of the arguments
//     content-type: application/octet-stream                 body = raw bytes; the other arguments
//       in "x-file-name", "x-folder", "x-template-id", "x-day", "x-stamp", "x-id", "x-info",
//       percent-encoded by the page (encodeURIComponent) and passed on to the command as sent.
//
//   Bodies over 1 MiB go first as pieces, then as an empty command call naming them:
//     POST ipc://localhost/__upload/<id>/<index>             body = piece <index> (0, 1, ...)
//     POST ipc://localhost/<command>                         empty body, plus
//       x-tarnwick-upload: <id>   x-tarnwick-pieces: <n>     the joined pieces 0..n-1 are the body,
//                                                            read as JSON or raw by content-type.
//     An upload holds at most 1 GiB; a piece answers null or an error sentence.
//
//   Window actions of the page (same key rule):
//     POST ipc://localhost/__window/destroy                  answered first, then the window goes
//     POST ipc://localhost/__window/theme  {"theme": "light" | "dark" | null}
//     POST ipc://localhost/__window/dropped                  -> {"drop": n, "files": [{name, type,
//                                                                modified}]} of the last file drop
//     POST ipc://localhost/__window/dropped-file {"drop": n, "index": i}  -> raw bytes of that file
//
//   native -> page   200, with
//     x-tarnwick-answer: json    body = JSON text (gzip-compressed when 1 MiB or more, with
//                                "x-tarnwick-encoding: gzip" and "x-tarnwick-parts: a,b,...":
//                                the body is that many gzip members of a, b, ... bytes, each
//                                inflated on its own; the text is their inflated bytes in order,
//                                and no member ends inside a UTF-8 sequence)
//     x-tarnwick-answer: text    a JSON string answer of 1 MiB or more, sent as its UTF-8 bytes
//                                (invalid sequences replaced), compressed the same way
//     x-tarnwick-answer: raw     body = the bytes
//     x-tarnwick-answer: error   body = one UTF-8 sentence
//     plus Access-Control-Allow-Origin: <page origin> and Access-Control-Expose-Headers:
//     x-tarnwick-answer, x-tarnwick-encoding, x-tarnwick-parts. A request without the right key
//     gets 403 and no answer header: nothing ran, and the page leaves that call unsettled.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shared/result.hpp"
#include "webview/call.hpp"

namespace tarnwick::webview {

namespace msg {
inline constexpr std::string_view upload_incomplete =
    "The file did not arrive completely; please try again.";
inline constexpr std::string_view upload_too_large = "The file is larger than 1 GiB.";
inline constexpr std::string_view bad_json = "The command arguments are not valid JSON.";
inline constexpr std::string_view not_a_call = "The request is not a command call.";
inline constexpr std::string_view bad_theme = "The theme must be light, dark or null.";
inline constexpr std::string_view command_failed = "The command failed unexpectedly.";
}  // namespace msg

inline constexpr std::string_view invoke_key_header = "x-tarnwick-key";
inline constexpr std::string_view answer_header = "x-tarnwick-answer";
inline constexpr std::string_view encoding_header = "x-tarnwick-encoding";
inline constexpr std::string_view upload_header = "x-tarnwick-upload";
inline constexpr std::string_view pieces_header = "x-tarnwick-pieces";
inline constexpr std::string_view parts_header = "x-tarnwick-parts";

/// One request of the "ipc" scheme as WebKit hands it over.
struct IpcRequest {
    std::string method;   // "POST"
    std::string path;     // as in the URI: "/save_data", "/__upload/u1/0", "/__window/destroy"
    Headers headers;
    Bytes body;
};

/// A response for the "ipc" scheme.
struct IpcResponse {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    Bytes body;
};

/// A window action asked for by the page.
struct WindowRequest {
    enum class Action { destroy, set_theme, dropped_list, dropped_file };
    Action action = Action::destroy;
    std::string theme;        // set_theme: "light", "dark", or empty for the system's
    std::uint64_t drop = 0;   // dropped_file: which drop
    std::size_t index = 0;    // dropped_file: which of its files
};

/// What a request turned out to be.
struct Routed {
    enum class Kind { command, window, finished };
    Kind kind = Kind::finished;
    std::string name;        // command: the decoded name
    Payload payload;         // command
    Headers headers;         // command: the request's headers without the invoke key
    WindowRequest window;    // window
    IpcResponse response;    // finished: send this at once; nothing else happens
};

/// Pieces of large bodies, kept per upload id until the command call that names them.
/// Safe from any thread.
class UploadStore {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t default_max_upload_bytes = std::size_t{1} << 30;
    static constexpr std::size_t max_pieces = 1 << 16;
    static constexpr std::chrono::minutes abandoned_after{10};

    explicit UploadStore(std::size_t max_upload_bytes = default_max_upload_bytes)
        : max_upload_bytes_(max_upload_bytes) {}

    /// Keeps piece `index` of upload `id` (a piece sent twice replaces the first). Fails with
    /// msg::upload_too_large once the upload passes the cap (1 GiB); it then stays refused.
    /// Uploads untouched for 10 minutes are forgotten here.
    Result<void> put(std::string_view id, std::size_t index, Bytes piece, Clock::time_point now = Clock::now());

    /// The pieces 0..count-1 of upload `id` joined in order; the upload is forgotten either way.
    /// Fails with msg::upload_incomplete when the id is unknown or a piece is missing or extra.
    Result<Bytes> take(std::string_view id, std::size_t count);

    std::size_t pending_uploads() const;

private:
    struct Upload {
        std::map<std::size_t, Bytes> pieces;
        std::size_t total_bytes = 0;
        bool refused = false;
        Clock::time_point touched;
    };
    std::size_t max_upload_bytes_;
    mutable std::mutex mutex_;
    std::map<std::string, Upload, std::less<>> uploads_;
};

/// The core of the "ipc" scheme for one page.
class Bridge {
public:
    /// `page_origin` is what Access-Control-Allow-Origin names, e.g. "app://localhost".
    Bridge(std::string invoke_key, std::string page_origin);

    /// Checks the key, stores upload pieces, joins uploads and reads the arguments. Never throws;
    /// may run on any thread (command calls are routed on the command lane).
    Routed route(IpcRequest request);

    /// The response that carries `answer` to the page (raw bytes are moved, not copied). Invalid
    /// UTF-8 in JSON texts is replaced.
    IpcResponse encode(Answer answer) const;

    const std::string& page_origin() const { return page_origin_; }

private:
    Routed finished(Answer answer) const;
    Routed route_upload(std::string_view rest, IpcRequest& request);
    Routed route_window(std::string_view action, const IpcRequest& request) const;
    Routed route_command(std::string_view encoded_name, IpcRequest& request);

    std::string invoke_key_;
    std::string page_origin_;
    UploadStore uploads_;
};

/// Answers of at least this many bytes travel gzip-compressed; a JSON string answer this long
/// travels as its own bytes ("x-tarnwick-answer: text").
inline constexpr std::size_t compress_from_bytes = 1024 * 1024;

/// A compressed answer is cut into this many parts of about equal size, each its own gzip
/// member, so the page can inflate them side by side.
inline constexpr std::size_t compressed_parts = 4;

/// The body a long text answer travels as: its UTF-8 bytes (invalid sequences replaced),
/// gzip-compressed at the fastest level from `compress_from_bytes` on, in `compressed_parts`
/// members. Safe from any thread, so a text known ahead of its call can be made ready early
/// (Answer::prepared).
PreparedText prepare_text(std::string_view text);

/// True when the request is a command call: not an upload piece, a window action or a preflight.
bool names_command(const IpcRequest& request);

/// True when `given` is exactly the invoke key. Takes the same time wherever the first difference
/// is; an empty expected key matches nothing.
bool key_matches(std::string_view expected, std::optional<std::string_view> given);

/// Hands `call` to `handler` and makes sure the page gets an answer when the handler does not know
/// the name ("Command <name> not found") or throws (msg::command_failed, the cause to stderr).
void dispatch_call(const CommandHandler& handler, Call call);

/// "%XX" escapes of a URI path decoded to bytes; a "%" without two hex digits stays as it is.
std::string decode_uri_path(std::string_view path);

}  // namespace tarnwick::webview
