// Percent-decoding of request headers and URI paths. The decoded header is always valid UTF-8
// and never longer than its input; a header holding a byte outside tab and printable ASCII is
// refused; a text without "%" decodes to itself when it is valid UTF-8.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "main/args.hpp"
#include "shared/text.hpp"
#include "webview/bridge.hpp"

using namespace tarnwick;

namespace {

bool printable_header(std::string_view value) {
    for (char c : value) {
        const auto b = static_cast<unsigned char>(c);
        if (b != '\t' && (b < 32 || b > 126)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view whole = fuzz::as_text(data, size);
    const std::string decoded = text::percent_decode(whole);
    fuzz::check(text::is_valid_utf8(decoded), "percent_decode gave invalid UTF-8");
    if (whole.find('%') == std::string_view::npos && text::is_valid_utf8(whole))
        fuzz::check(decoded == whole, "a text without escapes changed");

    const std::string path = webview::decode_uri_path(whole);
    fuzz::check(path.size() <= whole.size(), "a decoded path grew");

    // Headers: a name and a value taken from the input, looked up in upper case (the first header
    // of a name wins, and ours is first).
    FuzzedDataProvider in(data, size);
    webview::Headers headers;
    const std::string name = in.ConsumeRandomLengthString(32);
    const std::string value = in.ConsumeRandomLengthString(4096);
    headers.add(name, value);
    headers.add("x-second", in.ConsumeRemainingBytesAsString());
    std::string upper = name;
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    const auto found = main::header_value(headers, upper);
    if (!printable_header(value)) {
        fuzz::check(!found.has_value(), "a header with a control byte was read");
        return 0;
    }
    fuzz::check(found.has_value(), "a printable header was not found under another case");
    fuzz::check(*found == text::percent_decode(value), "the header value is not its percent-decoding");
    // Three characters make one escaped byte, which at worst becomes the three bytes of U+FFFD.
    fuzz::check(found->size() <= value.size(), "a decoded header grew");
    return 0;
}
