// What a command call of the page looks like once it reaches native code, and how it is answered.
// Knows nothing about invoices; no GTK or WebKit types.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace tarnwick::webview {

using Bytes = std::vector<std::uint8_t>;
using Json = nlohmann::json;

/// Request headers of a call. Names compare without regard to case; values are kept as sent.
class Headers {
public:
    void add(std::string name, std::string value);
    /// The value of the first header of that name, or nothing.
    std::optional<std::string_view> find(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& all() const { return items_; }

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

/// The arguments of a call: a JSON value (named arguments) or raw bytes (a byte array body).
struct Payload {
    enum class Kind { json, raw };
    Kind kind = Kind::json;
    Json json;   // with Kind::json
    Bytes raw;   // with Kind::raw

    static Payload of_json(Json value) { return Payload{Kind::json, std::move(value), {}}; }
    static Payload of_raw(Bytes bytes) { return Payload{Kind::raw, Json(), std::move(bytes)}; }
    bool is_raw() const { return kind == Kind::raw; }
};

/// A long text answer already in the form it travels in (see Bridge::encode), made ahead of
/// the call that asks for it.
struct PreparedText {
    Bytes body;          // the text's UTF-8 bytes, gzip-compressed when `gzip`
    bool gzip = false;
    std::vector<std::size_t> parts;   // when `gzip`: the byte count of each gzip member of body
};

/// Exactly one of these goes back to the page per call.
struct Answer {
    enum class Kind { json, raw, error };
    Kind kind = Kind::json;
    Json value;          // Kind::json (null for "nothing")
    Bytes bytes;         // Kind::raw
    std::string error;   // Kind::error: one English sentence
    /// Kind::json with a string value only: that string as it travels, so the bridge sends it
    /// without encoding it again. Must be exactly what encoding `value` would give.
    std::shared_ptr<const PreparedText> prepared;

    static Answer of_json(Json v) { return Answer{Kind::json, std::move(v), {}, {}, {}}; }
    static Answer null() { return of_json(Json()); }
    static Answer of_bytes(Bytes b) { return Answer{Kind::raw, Json(), std::move(b), {}, {}}; }
    static Answer of_error(std::string sentence) {
        return Answer{Kind::error, Json(), {}, std::move(sentence), {}};
    }
};

/// The one-shot answer channel of a call. Copies share one channel; the first answer wins and
/// later ones are ignored (a programmer error, reported on stderr). May be used from any thread:
/// the webview layer moves the delivery to the main thread itself.
class Responder {
public:
    using Deliver = std::function<void(Answer)>;
    Responder() = default;
    explicit Responder(Deliver deliver);

    void answer(Answer a) const;
    bool answered() const;

private:
    struct State {
        Deliver deliver;
        std::atomic<bool> used{false};
    };
    std::shared_ptr<State> state_;
};

/// One command call as the dispatcher receives it, on the bridge's command lane: one call at a
/// time, in the order the page made them, never on the window's thread.
struct Call {
    std::string name;
    Payload payload;
    Headers headers;
    Responder responder;
};

/// The command handler: answers the call (now or later) and returns true when it knew the name.
/// When it returns false it must not have answered; the bridge then answers
/// "Command <name> not found".
using CommandHandler = std::function<bool(Call&&)>;

}  // namespace tarnwick::webview
