/*
 * Parses one flat JSON object of strings in a single forward pass, decoding each string directly
 * into SecretBytes. The entry function checks the object's structure through a small reader and
 * picks out the requested names as the pairs go by. The reader does not go back after a failure,
 * so the first one ends the whole parse without a result.
 */
#include "vault/secret_json.hpp"

#include <string>

namespace tarnwick::vault {

namespace {

// Keeps a view of the text and a position in it, so the text must outlive the reader.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // The four characters JSON counts as white space. It runs only between tokens, so spaces
    // inside a string are kept.
    void skip_space() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }
    // A mismatch uses up white space at most, so the caller can go on to test for something else
    // at the same place.
    bool take(char c) {
        skip_space();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    bool at_end() {
        skip_space();
        return at_ == text_.size();
    }

    // A JSON string into `out`, which is sized once for the longest possible result.
    bool string(SecretBytes& out) {
        if (!take('"')) return false;
        SecretBytes buffer(text_.size());   // no escape decodes to more bytes than it is written with
        std::size_t length = 0;
        while (at_ < text_.size()) {
            const unsigned char c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') {
                // `out` is set only once the closing quote is reached, cut to the decoded length;
                // a failed read leaves it as it was.
                out = SecretBytes::copy_of(buffer.view().first(length));
                return true;
            }
            // JSON wants control characters escaped. Bytes from 0x80 up are copied as they stand.
            if (c < 0x20) return false;
            if (c != '\\') {
                buffer.data()[length++] = c;
                continue;
            }
            if (!escape(buffer, length)) return false;
        }
        return false;
    }

private:
    bool escape(SecretBytes& buffer, std::size_t& length) {
        if (at_ >= text_.size()) return false;
        const char e = text_[at_++];
        // Two parallel tables: the character at one index in the first stands for the one at the
        // same index in the second, so their order must match.
        const char* simple = "\"\\/bfnrt";
        const char* meaning = "\"\\/\b\f\n\r\t";
        for (int i = 0; simple[i]; ++i)
            if (e == simple[i]) {
                buffer.data()[length++] = static_cast<std::uint8_t>(meaning[i]);
                return true;
            }
        if (e != 'u') return false;
        auto unit = hex4();
        if (!unit) return false;
        std::uint32_t point = *unit;
        if (point >= 0xD800 && point <= 0xDBFF) {
            if (at_ + 1 >= text_.size() || text_[at_] != '\\' || text_[at_ + 1] != 'u') return false;
            at_ += 2;
            auto low = hex4();
            if (!low || *low < 0xDC00 || *low > 0xDFFF) return false;
            point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
        } else if (point >= 0xDC00 && point <= 0xDFFF) {
            // A second half on its own is no character and has no UTF-8 form.
            return false;
        }
        append_utf8(buffer, length, point);
        return true;
    }

    // Reads exactly four digits, each shifting the earlier ones up by four bits. After a bad digit
    // the position has already moved, which is harmless as the parse ends there.
    std::optional<std::uint32_t> hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = text_[at_++];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= static_cast<std::uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f') value |= static_cast<std::uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= static_cast<std::uint32_t>(c - 'A' + 10);
            else return std::nullopt;
        }
        return value;
    }

    // Does not check the room left; it relies on `string` having sized the buffer by the whole
    // text. 0xE9 becomes the two bytes C3 A9.
    static void append_utf8(SecretBytes& buffer, std::size_t& length, std::uint32_t point) {
        std::uint8_t* out = buffer.data();
        if (point < 0x80) {
            out[length++] = static_cast<std::uint8_t>(point);
        } else if (point < 0x800) {
            out[length++] = static_cast<std::uint8_t>(0xC0 | (point >> 6));
            out[length++] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
        } else if (point < 0x10000) {
            out[length++] = static_cast<std::uint8_t>(0xE0 | (point >> 12));
            out[length++] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
            out[length++] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
        } else {
            out[length++] = static_cast<std::uint8_t>(0xF0 | (point >> 18));
            out[length++] = static_cast<std::uint8_t>(0x80 | ((point >> 12) & 0x3F));
            out[length++] = static_cast<std::uint8_t>(0x80 | ((point >> 6) & 0x3F));
            out[length++] = static_cast<std::uint8_t>(0x80 | (point & 0x3F));
        }
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<SecretBytes>> parse_secret_fields(std::string_view text,
                                                            std::initializer_list<std::string_view> names) {
    std::vector<SecretBytes> values(names.size());
    Reader reader(text);
    if (!reader.take('{')) return std::nullopt;
    // The empty object is handled apart, since the loop expects a pair first. For the same reason
    // a comma before the closing brace is refused.
    if (!reader.take('}')) {
        do {
            SecretBytes key, value;
            if (!reader.string(key) || !reader.take(':') || !reader.string(value)) return std::nullopt;
            // As a JSON reader keeps the last of repeated keys, so does this one.
            std::size_t i = 0;
            for (std::string_view name : names) {
                if (key.text() == name) values[i] = std::move(value);
                ++i;
            }
        } while (reader.take(','));
        if (!reader.take('}')) return std::nullopt;
    }
    // Only white space may follow the object.
    if (!reader.at_end()) return std::nullopt;
    return values;
}

}  // namespace tarnwick::vault
