/*
 * Turns what the page sent with a call into typed values, or into an Error that names the key and
 * the command. The readers in `args` share one path: `lookup` tells a raw payload, an absent key
 * and a present value apart, then the reader tests the JSON type without converting (the text "5"
 * is no number) and returns a copy. Calls with a raw body carry no named arguments and use
 * `header_value` and `expect_raw_body` instead. Nothing is kept between calls, so the order in
 * which a command body reads its arguments decides which bad one is reported.
 */
#include "main/args.hpp"

#include <limits>

#include "shared/json.hpp"
#include "shared/text.hpp"

namespace tarnwick::main {

namespace {

using webview::Call;
using webview::Json;

std::string head(const Call& call, std::string_view key) {
    std::string out = "invalid args `";
    out += key;
    out += "` for command `";
    out += call.name;
    out += "`: ";
    return out;
}

Error missing(const Call& call, std::string_view key) {
    return fail(head(call, key) + "command " + call.name + " missing required key " + std::string(key));
}

Error bytes_payload(const Call& call, std::string_view key) {
    return fail(head(call, key) + "command " + call.name + " expected a value for key " +
                std::string(key) + " but the IPC call used a bytes payload");
}

// A string as a debugging print shows it: in double quotes, with quotes, backslashes and
// control characters escaped.
std::string quoted(const std::string& s) {
    std::string out = "\"";
    // Taken as unsigned so that bytes of 0x80 and above do not turn negative where char is signed
    // and pass the `c < 0x20` test below.
    for (unsigned char c : s) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c == 0x7F) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u{";
                    if (c >= 0x10) out += hex[c >> 4];
                    out += hex[c & 0xF];
                    out += '}';
                } else {
                    // Bytes of multi-byte UTF-8 characters pass through one by one, so the
                    // characters stay whole.
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

// What a value is, in the words of the argument errors: "integer `5`", "string \"x\"", "map".
std::string describe(const Json& v) {
    switch (v.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return std::string("boolean `") + (v.get<bool>() ? "true" : "false") + "`";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "integer `" + json::dump_compact(v) + "`";
        case Json::value_t::number_float: return "floating point `" + json::dump_compact(v) + "`";
        // Made valid UTF-8 first, because the error text itself goes back to the page and `quoted`
        // copies high bytes unchecked.
        case Json::value_t::string: return "string " + quoted(text::to_valid_utf8(v.get_ref<const std::string&>()));
        case Json::value_t::array: return "sequence";
        case Json::value_t::object: return "map";
        default: return "value";
    }
}

// For a value of the wrong kind, such as a text where a number is wanted; a number of the right
// kind but out of range goes to `invalid_value`.
Error invalid_type(const Call& call, std::string_view key, const Json& v, std::string_view expected) {
    return fail(head(call, key) + "invalid type: " + describe(v) + ", expected " + std::string(expected));
}

Error invalid_value(const Call& call, std::string_view key, const Json& v, std::string_view expected) {
    return fail(head(call, key) + "invalid value: " + describe(v) + ", expected " + std::string(expected));
}

// The value under `key`: an error for a raw payload, nullptr when the key is missing (or the
// payload is not an object).
Result<const Json*> lookup(const Call& call, std::string_view key) {
    // Tested before the JSON is looked at, so a raw call is told about its payload kind and not
    // about a missing key.
    if (call.payload.is_raw()) return bytes_payload(call, key);
    const Json& object = call.payload.json;
    // A list or a bare value has no keys, so a required argument is then reported as missing and
    // an optional one counts as not given.
    if (!object.is_object()) return static_cast<const Json*>(nullptr);
    auto it = object.find(key);
    if (it == object.end()) return static_cast<const Json*>(nullptr);
    // Points into the call's own payload, so it is good only while `call` lives; the readers copy
    // the value out before they return.
    return &*it;
}

// Reads a whole number within [0, max]; `expected` names the type in errors ("u8", "u32").
std::optional<Error> read_unsigned(const Call& call, std::string_view key, const Json& v,
                                   std::uint64_t max, std::string_view expected, std::uint64_t& out) {
    // Must come before `is_number_integer`, which is true for unsigned numbers too. What is left
    // for that later test is the signed kind, which parsed JSON uses for negative numbers; 5.0 is
    // a floating point value and ends as an invalid type.
    if (v.is_number_unsigned()) {
        out = v.get<std::uint64_t>();
        // `out` is already set here, so callers may use it only when no error came back. With a
        // `max` of 255, 255 passes and 256 is refused.
        if (out > max) return invalid_value(call, key, v, expected);
        return std::nullopt;
    }
    if (v.is_number_integer()) return invalid_value(call, key, v, expected);   // negative
    return invalid_type(call, key, v, expected);
}

}  // namespace

namespace args {

Result<std::string> text(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    // Two levels: `found` itself is false for an error, while `*found` is a null pointer for an
    // absent key. A JSON null is a present value, so it passes here and fails the type test below.
    if (!*found) return missing(call, key);
    const Json& v = **found;
    if (!v.is_string()) return invalid_type(call, key, v, "a string");
    return v.get<std::string>();
}

Result<std::optional<std::string>> optional_text(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    // The pointer is tested first, since `is_null` would otherwise be called through a null
    // pointer.
    if (!*found || (*found)->is_null()) return std::optional<std::string>();
    const Json& v = **found;
    if (!v.is_string()) return invalid_type(call, key, v, "a string");
    return std::optional<std::string>(v.get<std::string>());
}

Result<bool> boolean(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    if (!*found) return missing(call, key);
    const Json& v = **found;
    if (!v.is_boolean()) return invalid_type(call, key, v, "a boolean");
    return v.get<bool>();
}

Result<std::optional<bool>> optional_boolean(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    if (!*found || (*found)->is_null()) return std::optional<bool>();
    const Json& v = **found;
    if (!v.is_boolean()) return invalid_type(call, key, v, "a boolean");
    return std::optional<bool>(v.get<bool>());
}

Result<Bytes> byte_list(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    if (!*found) return missing(call, key);
    const Json& v = **found;
    if (!v.is_array()) return invalid_type(call, key, v, "a sequence");
    Bytes out;
    out.reserve(v.size());
    // The first bad element ends the read and the bytes gathered so far are dropped. The error
    // shows the element's value but not its position: [1, 300] gives "invalid value: integer
    // `300`, expected u8". An empty list gives empty bytes, not an error.
    for (const Json& element : v) {
        std::uint64_t byte = 0;
        if (auto err = read_unsigned(call, key, element, 255, "u8", byte)) return *err;
        out.push_back(static_cast<std::uint8_t>(byte));
    }
    return out;
}

Result<std::uint32_t> whole_number(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    if (!*found) return missing(call, key);
    std::uint64_t number = 0;
    if (auto err = read_unsigned(call, key, **found, std::numeric_limits<std::uint32_t>::max(), "u32", number))
        return *err;
    // The cast loses nothing, as `read_unsigned` has refused everything above 4294967295.
    return static_cast<std::uint32_t>(number);
}

Result<Json> any(const Call& call, std::string_view key) {
    auto found = lookup(call, key);
    if (!found) return found.error();
    if (!*found) return missing(call, key);
    // Copies the whole value, nested parts included, so the result may outlive the call.
    return **found;
}

}  // namespace args

std::optional<std::string> header_value(const webview::Headers& headers, std::string_view name) {
    auto value = headers.find(name);
    if (!value) return std::nullopt;
    // Tests the value as sent, before decoding. Text outside ASCII therefore has to arrive
    // percent-encoded, and the decoded result may hold bytes this loop would refuse, so callers
    // must not take it for plain ASCII.
    for (char c : *value) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 32 || b > 126)) return std::nullopt;
    }
    return text::percent_decode(*value);
}

Result<std::span<const std::uint8_t>> expect_raw_body(const webview::Payload& payload) {
    if (!payload.is_raw()) return fail(std::string(msg::expected_file_contents));
    // A view, not a copy: the payload must outlive it. An empty raw body gives an empty span and
    // no error.
    return std::span<const std::uint8_t>(payload.raw);
}

}  // namespace tarnwick::main
