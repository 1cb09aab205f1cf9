// Turning results into the one answer of a call.
#pragma once

#include <string>
#include <string_view>

#include "shared/result.hpp"
#include "shared/text.hpp"
#include "webview/call.hpp"

namespace tarnwick::main {

using webview::Answer;

/// An error answer; the sentence is made valid UTF-8 first (paths may hold any bytes).
inline Answer error_answer(std::string_view sentence) {
    return Answer::of_error(text::to_valid_utf8(sentence));
}
inline Answer error_answer(const Error& error) { return error_answer(error.message); }

/// A text answer, made valid UTF-8.
inline Answer text_answer(std::string_view value) {
    return Answer::of_json(webview::Json(text::to_valid_utf8(value)));
}

}  // namespace tarnwick::main
