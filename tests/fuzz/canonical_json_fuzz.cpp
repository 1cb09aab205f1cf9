// Canonical JSON over whatever parses: the text must parse back to the same value, be a fixed
// point (canonical of canonical is itself), be valid UTF-8 even when the input strings were not,
// and hold no white space outside strings.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "shared/json.hpp"
#include "shared/text.hpp"

using namespace tarnwick;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const json::Json value = json::Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    const std::string canonical = json::canonical_json(value);
    fuzz::check(text::is_valid_utf8(canonical), "canonical text is not valid UTF-8");
    fuzz::check(json::dump_compact(value) == canonical, "the compact dump differs from the canonical text");

    const json::Json again = json::Json::parse(canonical, nullptr, false);
    fuzz::check(!again.is_discarded(), "canonical text does not parse");
    fuzz::check(json::canonical_json(again) == canonical, "canonical text is not a fixed point");
    // Invalid UTF-8 in a string becomes U+FFFD, so only valid input must read back equal.
    if (text::is_valid_utf8(fuzz::as_text(data, size))) fuzz::check(again == value, "canonical text reads back as another value");

    (void)json::dump_indented(value, 2);
    (void)json::json_get_str(value, "kind");
    (void)json::json_get_arr(value, "people");
    return 0;
}
