// Looking up and unpacking the page's embedded files.
#include "webview/assets.hpp"

#include <algorithm>
#include <array>
#include <memory>

#include <brotli/decode.h>

namespace tarnwick::webview {

// Binary search, so the entries must be sorted by path and a lookup has to match byte for byte,
// case included. The result points into the table itself and is null for an empty table or an
// unknown path.
const EmbeddedAsset* AssetTable::find(std::string_view path) const {
    if (entries == nullptr || count == 0) return nullptr;
    const EmbeddedAsset* end = entries + count;
    // string_view compares like memcmp (bytes as unsigned), the order the build sorts by.
    const EmbeddedAsset* it = std::lower_bound(
        entries, end, path, [](const EmbeddedAsset& e, std::string_view p) { return e.path < p; });
    // The search stops at the first entry not below the path, which may be a different file or the
    // end, so equality is still checked.
    return (it != end && it->path == path) ? it : nullptr;
}

// All or nothing: a failure midway discards what was already unpacked and returns nullopt.
std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAsset& asset) {
    using Decoder = std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)>;
    Decoder decoder(BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!decoder) return std::nullopt;

    std::vector<std::uint8_t> out;
    std::array<std::uint8_t, 64 * 1024> chunk;
    const std::uint8_t* next_in = asset.data;
    // Null data counts as no input; the decoder then asks for more and the result is nullopt.
    std::size_t available_in = asset.data ? asset.size : 0;
    for (;;) {
        std::uint8_t* next_out = chunk.data();
        std::size_t available_out = chunk.size();
        BrotliDecoderResult r = BrotliDecoderDecompressStream(decoder.get(), &available_in, &next_in,
                                                              &available_out, &next_out, nullptr);
        // Appended before the result is looked at, because the last round also delivers bytes:
        // 150000 bytes arrive as 65536, 65536 and 18928.
        out.insert(out.end(), chunk.data(), next_out);
        // The decoder has advanced next_in and available_in itself, so the next round only needs
        // an emptied chunk.
        if (r == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
        // A stream that ends early, carries bytes after its end or breaks the format is damaged.
        if (r == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0) return out;
        return std::nullopt;
    }
}

namespace {

struct TypeRow {
    std::string_view extension;   // lower case
    std::string_view type;
};

// Sorted by extension for the binary search below.
constexpr std::array<TypeRow, 25> content_types{{
    {"css", "text/css; charset=utf-8"},
    {"gif", "image/gif"},
    {"htm", "text/html; charset=utf-8"},
    {"html", "text/html; charset=utf-8"},
    {"ico", "image/x-icon"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"js", "text/javascript; charset=utf-8"},
    {"json", "application/json"},
    {"license", "text/plain; charset=utf-8"},
    {"map", "application/json"},
    {"md", "text/plain; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"onnx", "application/octet-stream"},
    {"otf", "font/otf"},
    {"pdf", "application/pdf"},
    {"png", "image/png"},
    {"svg", "image/svg+xml"},
    {"ttf", "font/ttf"},
    {"txt", "text/plain; charset=utf-8"},
    {"wasm", "application/wasm"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"zip", "application/zip"},
}};
// A row added out of order stops the build instead of making lookups miss. A prefix sorts first,
// as "woff" before "woff2".
static_assert(std::is_sorted(content_types.begin(), content_types.end(),
                             [](const TypeRow& a, const TypeRow& b) { return a.extension < b.extension; }));

// Licence files come both as "fflate.LICENSE" and as a bare "LICENSE".
std::string lower_extension(std::string_view path) {
    // Only the last path segment counts, so the dot in "v1.2/readme" is not taken for an
    // extension.
    std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    std::size_t dot = name.rfind('.');
    std::string_view ext = dot == std::string_view::npos ? name : name.substr(dot + 1);
    // "docs/LICENSE" goes on to become "license"; another name without a dot, even "license",
    // gives an empty extension.
    if (dot == std::string_view::npos && ext != "LICENSE") return {};
    std::string lower(ext);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

}  // namespace

// An empty or unlisted extension falls back to application/octet-stream. The returned view refers
// to a string literal, so it outlives the path.
std::string_view content_type_for(std::string_view path) {
    std::string ext = lower_extension(path);
    auto it = std::lower_bound(content_types.begin(), content_types.end(), ext,
                               [](const TypeRow& row, const std::string& e) { return row.extension < e; });
    if (it != content_types.end() && it->extension == ext) return it->type;
    return "application/octet-stream";
}

}  // namespace tarnwick::webview
