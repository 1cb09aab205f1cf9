/*
 * Converts between bytes and text, with one UTF-8 decoder, decode_step, under the functions that
 * check, repair and trim. Each of those advances by the length the decoder returns, which is at
 * least 1, so the walk ends even on damaged input. percent_decode collects raw bytes first and
 * repairs them last, because one character may be spread over several escapes.
 */
#include "shared/text.hpp"

#include "shared/result.hpp"

namespace tarnwick::text {

namespace {

constexpr char hex_digits[] = "0123456789abcdef";

constexpr char z85_alphabet[] =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

constexpr std::string_view replacement = "\xEF\xBF\xBD";

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One step of UTF-8 decoding at `s[i]`. A well-formed character gives its length and code point;
// an ill-formed one gives valid=false and the length of its maximal subpart (at least 1), which
// is replaced by one U+FFFD (the Unicode standard's recommended practice).
struct Step {
    bool valid;
    std::size_t length;
    char32_t code;
};

// Needs i < s.size(). The lead byte gives the top bits and each later byte adds six: E2 82 AC
// starts with 0x2, becomes 0x82, then 0x20AC, with length 3.
Step decode_step(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) return {true, 1, b0};
    std::size_t need;
    unsigned char lo = 0x80, hi = 0xBF;   // allowed range of the second byte
    char32_t code;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        need = 1;
        code = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        need = 2;
        code = b0 & 0x0F;
        if (b0 == 0xE0) lo = 0xA0;          // no overlong forms
        if (b0 == 0xED) hi = 0x9F;          // no surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        need = 3;
        code = b0 & 0x07;
        if (b0 == 0xF0) lo = 0x90;          // no overlong forms
        if (b0 == 0xF4) hi = 0x8F;          // nothing past U+10FFFF
    } else {
        // 80 to BF are continuation bytes without a lead, C0 and C1 could only start overlong
        // forms, and F5 to FF would lie past U+10FFFF.
        return {false, 1, 0};
    }
    for (std::size_t k = 1; k <= need; ++k) {
        // At a missing or wrong byte, k counts the bytes accepted so far and leaves out the
        // offending one, which the caller decodes afresh: E2 82 41 gives one bad step of length 2,
        // then "A".
        if (i + k >= s.size()) return {false, k, 0};
        const auto b = static_cast<unsigned char>(s[i + k]);
        const unsigned char min = k == 1 ? lo : 0x80, max = k == 1 ? hi : 0xBF;
        if (b < min || b > max) return {false, k, 0};
        code = (code << 6) | (b & 0x3F);
    }
    return {true, need + 1, code};
}

// The zero-width space U+200B is not among these, so trimming keeps it.
bool is_unicode_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

std::string hex_lower(std::span<const std::uint8_t> bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += hex_digits[b >> 4];
        out += hex_digits[b & 0x0F];
    }
    return out;
}

std::string z85_encode(std::span<const std::uint8_t> bytes) {
    // The loop reads four bytes at a time and would run past the end on a remainder, so a wrong
    // length aborts the process.
    if (bytes.size() % 4 != 0) broken_invariant("z85_encode needs a multiple of 4 bytes");
    std::string out;
    out.reserve(bytes.size() / 4 * 5);
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        std::uint32_t value = (std::uint32_t{bytes[i]} << 24) | (std::uint32_t{bytes[i + 1]} << 16) |
                              (std::uint32_t{bytes[i + 2]} << 8) | std::uint32_t{bytes[i + 3]};
        char block[5];
        // Remainders come lowest digit first, so the block fills from the back. Bytes 00 00 00 56
        // make 86: 86 % 85 = 1 goes last, the quotient 1 before it, giving "00011". Five digits
        // suffice because 85^5 exceeds 2^32.
        for (int k = 4; k >= 0; --k) {
            block[k] = z85_alphabet[value % 85];
            value /= 85;
        }
        out.append(block, 5);
    }
    return out;
}

bool is_valid_utf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const Step step = decode_step(text, i);
        if (!step.valid) return false;
        i += step.length;
    }
    return true;
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const Step step = decode_step(text, i);
        if (step.valid)
            out.append(text.substr(i, step.length));
        else
            out.append(replacement);
        i += step.length;
    }
    return out;
}

std::string percent_decode(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text; a trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                bytes += static_cast<char>(hi * 16 + lo);
                // Together with the loop's own step this passes the whole escape, and the decoded
                // byte is not examined again: "%2541" gives "%41", not "A".
                i += 2;
                continue;
            }
        }
        bytes += text[i];
    }
    return to_valid_utf8(bytes);
}

std::string digits_and_dashes(std::string_view text, std::size_t max_chars) {
    std::string out;
    for (char c : text) {
        // The limit counts characters kept, not read: "2024/01-05" with a limit of 5 gives
        // "20240".
        if (out.size() == max_chars) break;
        if ((c >= '0' && c <= '9') || c == '-') out += c;
    }
    return out;
}

std::string clean_stamp(std::string_view text) { return digits_and_dashes(text, 20); }

std::string_view trim_unicode_space(std::string_view text) {
    // begin stays at the first non-space character while end moves past each later one: " x y "
    // gives 1 and 4, so the inner space survives. Text of spaces alone leaves end at 0 and yields
    // an empty view. The result points into the caller's text and must not outlive it.
    std::size_t begin = text.size(), end = 0;
    for (std::size_t i = 0; i < text.size();) {
        const Step step = decode_step(text, i);
        const bool space = step.valid && is_unicode_space(step.code);
        if (!space) {
            if (begin == text.size()) begin = i;
            end = i + step.length;
        }
        i += step.length;
    }
    if (begin >= end) return {};
    return text.substr(begin, end - begin);
}

}  // namespace tarnwick::text
