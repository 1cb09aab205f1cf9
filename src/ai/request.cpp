/*
 * Packs and unpacks the byte frames and turns loosely typed JSON settings into usable numbers. A
 * setting of the wrong type gives its default, while a frame that is cut short gives an error.
 * Lengths are built byte by byte with shifts, so they are little-endian whatever the processor.
 * `picture_bytes` checks its products for overflow; `mask_answer` leaves that to its caller.
 */
#include "ai/request.hpp"

#include <cmath>
#include <limits>

namespace tarnwick::ai {

namespace {

void put_u32_le(Bytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::uint32_t get_u32_le(std::span<const std::uint8_t> b) {
    return static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
           static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
}

std::uint8_t mask_byte(double v, bool sigmoid) {
    if (sigmoid) v = 1.0 / (1.0 + std::exp(-v));
    // Written so that NaN fails both tests and becomes 0, never an undefined conversion.
    const double clamped = v > 0.0 ? (v < 1.0 ? v : 1.0) : 0.0;
    // With `sigmoid`, a raw 0 becomes 0.5, then 127.5, and is stored as 128; without it a raw 0
    // stays 0.
    return static_cast<std::uint8_t>(std::round(clamped * 255.0));
}

}  // namespace

std::uint64_t spec_size(const Json& spec) {
    if (!spec.is_object()) return default_size;
    auto it = spec.find("size");
    if (it == spec.end()) return default_size;
    if (it->is_number_unsigned()) return it->get<std::uint64_t>();
    // Reached by a number stored as signed; a negative one, or a floating-point one such as 512.0,
    // gets the default.
    if (it->is_number_integer() && it->get<std::int64_t>() >= 0) return it->get<std::uint64_t>();
    return default_size;
}

std::optional<std::uint64_t> picture_bytes(std::uint64_t size) {
    std::uint64_t pixels = 0;
    std::uint64_t bytes = 0;
    // A size of 2^31 squares to 2^62, which fits, but times 4 is 2^64, which does not, so both
    // products are checked.
    if (size == 0 || __builtin_mul_overflow(size, size, &pixels) || __builtin_mul_overflow(pixels, 4u, &bytes))
        return std::nullopt;
    return bytes;
}

std::string wrong_picture_size(std::uint64_t size) {
    const std::string side = std::to_string(size);
    return "The picture for the AI model must be " + side + " \u00d7 " + side + " pixels.";
}

std::array<double, 3> read_ai_triple(const Json& value, const std::array<double, 3>& defaults) {
    std::array<double, 3> out = defaults;
    if (!value.is_array() || value.size() != 3) return out;
    for (std::size_t i = 0; i < 3; ++i)
        if (value[i].is_number()) out[i] = value[i].get<double>();
    return out;
}

Bytes frame_request(std::string_view header, std::span<const std::uint8_t> pixels) {
    Bytes out;
    out.reserve(4 + header.size() + pixels.size());
    put_u32_le(out, static_cast<std::uint32_t>(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

Result<Request> parse_request(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 4) return fail(std::string(msg::no_picture));
    const std::uint64_t header_bytes = get_u32_le(bytes);
    // At least 4 bytes are there, so the subtraction cannot wrap below zero.
    if (bytes.size() - 4 < header_bytes) return fail(std::string(msg::no_picture));
    auto header = bytes.subspan(4, header_bytes);
    Request out;
    // The last argument turns exceptions off, so bad JSON comes back as a discarded value.
    out.header = Json::parse(header.begin(), header.end(), nullptr, false);
    if (out.header.is_discarded()) return fail(std::string(msg::header_not_json));
    // A view into the caller's bytes, not a copy: they must outlive the returned request.
    out.pixels = bytes.subspan(4 + header_bytes);
    return out;
}

Bytes mask_answer(std::span<const float> values, std::uint64_t height, std::uint64_t width, bool sigmoid) {
    const std::uint64_t count = height * width;   // the caller checked that `values` holds this many
    Bytes out;
    out.reserve(8 + count);
    put_u32_le(out, static_cast<std::uint32_t>(width));
    put_u32_le(out, static_cast<std::uint32_t>(height));
    for (std::uint64_t i = 0; i < count; ++i) out.push_back(mask_byte(values[i], sigmoid));
    return out;
}

}  // namespace tarnwick::ai
