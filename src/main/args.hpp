// Reading a command call's arguments: named JSON arguments with the bridge's argument errors,
// request headers of raw-body calls, and the raw body itself.
//
// Argument errors keep one shape so the page can show them as they are:
//   invalid args `day` for command `save_data`: command save_data missing required key day
//   invalid args `json` for command `save_data`: invalid type: integer `5`, expected a string
//   invalid args `url` for command `open_mail`: command open_mail expected a value for key url
//     but the IPC call used a bytes payload
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "shared/result.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

namespace msg {
inline constexpr std::string_view expected_file_contents = "Expected file contents.";
}

namespace args {

using webview::Bytes;
using webview::Call;
using webview::Json;

/// A required text; null, a number or anything else is an argument error.
Result<std::string> text(const Call& call, std::string_view key);
/// A text, or nothing when the key is missing or null.
Result<std::optional<std::string>> optional_text(const Call& call, std::string_view key);
/// A required true or false.
Result<bool> boolean(const Call& call, std::string_view key);
/// true or false, or nothing when the key is missing or null.
Result<std::optional<bool>> optional_boolean(const Call& call, std::string_view key);
/// A list of whole numbers 0 to 255.
Result<Bytes> byte_list(const Call& call, std::string_view key);
/// A non-negative whole number that fits 32 bits.
Result<std::uint32_t> whole_number(const Call& call, std::string_view key);
/// Any JSON value, null included, copied as sent; only a missing key is an error.
Result<Json> any(const Call& call, std::string_view key);

}  // namespace args

/// The header's value percent-decoded, or nothing when it is absent or holds a byte other than
/// tab and printable ASCII (32 to 126). Header names compare without regard to case.
std::optional<std::string> header_value(const webview::Headers& headers, std::string_view name);

/// The raw body, or "Expected file contents." when the page sent JSON.
Result<std::span<const std::uint8_t>> expect_raw_body(const webview::Payload& payload);

}  // namespace tarnwick::main
