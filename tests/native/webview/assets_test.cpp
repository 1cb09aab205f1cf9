// Looking up and unpacking embedded files.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "webview/assets.hpp"

namespace tarnwick::webview {
namespace {

// "<p>hello</p>\n" three times, as one Brotli stream.
const std::vector<std::uint8_t> hello_stream = {
    0x1b, 0x26, 0x00, 0xf8, 0x1d, 0xa7, 0xc1, 0x9a, 0x9b, 0x1f, 0x53, 0xcd, 0xc3, 0xf6, 0x06,
    0x27, 0x15, 0x5e, 0xd0, 0xca, 0xa7, 0x2c, 0x88, 0x8a, 0x06, 0x26, 0xbb, 0x46, 0x03};
// 200,000 times "a": more than one output chunk of the decoder.
const std::vector<std::uint8_t> long_stream = {0x5b, 0x3f, 0x0d, 0x83, 0x5f, 0x22, 0x2c,
                                               0x1e, 0x0b, 0x04, 0xf2, 0x09, 0x06, 0x00};

// Has to stay byte for byte what hello_stream unpacks to: three lines of 13 bytes, 39 in all.
// Change the two together.
const std::string hello_text = "<p>hello</p>\n<p>hello</p>\n<p>hello</p>\n";

TEST(AssetTable, FindsOnlyTheExactPath) {
    // Sorted byte-wise, as the build writes it: upper case sorts before lower case.
    const std::uint8_t byte = 0;
    // The entries share one data byte, so a match is told apart by its address alone. The cases
    // below name entries by index, so a path inserted here shifts them. "/fonts/fonts.json.bak"
    // sits right after "/fonts/fonts.json" to catch a search that accepts a mere prefix.
    const EmbeddedAsset entries[] = {
        {"/Fonts/upper.ttf", &byte, 1}, {"/engine.js", &byte, 1},   {"/fonts/fonts.json", &byte, 1},
        {"/fonts/fonts.json.bak", &byte, 1}, {"/index.html", &byte, 1}, {"/templates/a.zip", &byte, 1},
    };
    // The expected results are addresses inside `entries`, so the table has to hand out pointers
    // into this array and not into a copy.
    AssetTable table{entries, std::size(entries)};
    struct Case { const char* name; const char* path; const EmbeddedAsset* want; };
    const Case cases[] = {
        {"exact", "/fonts/fonts.json", &entries[2]},
        {"first entry", "/Fonts/upper.ttf", &entries[0]},
        {"last entry", "/templates/a.zip", &entries[5]},
        {"wrong case", "/Fonts/fonts.json", nullptr},
        {"missing leading slash", "fonts/fonts.json", nullptr},
        {"prefix of an entry", "/fonts/fonts", nullptr},
        {"missing", "/nothing.js", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(table.find(c.path), c.want);
    }
    // A table built without entries has to answer null like any other miss.
    EXPECT_EQ(AssetTable{}.find("/index.html"), nullptr);
}

TEST(DecompressAsset, UnpacksWholeStreams) {
    auto hello = decompress_asset({"/a.html", hello_stream.data(), hello_stream.size()});
    ASSERT_TRUE(hello);
    EXPECT_EQ(std::string(hello->begin(), hello->end()), hello_text);

    // 14 bytes of input grow to 200,000 bytes of output, so a decoder loop that stops after its
    // first full chunk fails here.
    auto many = decompress_asset({"/a.txt", long_stream.data(), long_stream.size()});
    ASSERT_TRUE(many);
    EXPECT_EQ(*many, std::vector<std::uint8_t>(200000, 'a'));
}

TEST(DecompressAsset, RefusesDamagedStreams) {
    // The three helpers take the vector by value, so each case damages its own copy and
    // hello_stream stays whole for the next one. Cutting 3 of its 29 bytes leaves 26.
    auto cut = [](std::vector<std::uint8_t> v, std::size_t n) { v.resize(n); return v; };
    // XOR with 0xff turns every bit of the byte, so the result differs from the original whatever
    // its value: 0x1b becomes 0xe4.
    auto flip = [](std::vector<std::uint8_t> v, std::size_t at) { v[at] ^= 0xff; return v; };
    auto extra = [](std::vector<std::uint8_t> v) { v.push_back(0x00); return v; };
    struct Case { const char* name; std::vector<std::uint8_t> data; };
    const Case cases[] = {
        {"cut short", cut(hello_stream, hello_stream.size() - 3)},
        {"empty", {}},
        {"a byte flipped in the header", flip(hello_stream, 0)},
        {"bytes after the end", extra(hello_stream)},
        {"not brotli at all", {'n', 'o', 't', ' ', 'b', 'r', 'o', 't', 'l', 'i'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For the empty case data() may be null with size 0, and that has to be refused like the
        // other damaged input. Bytes after a complete stream count as damage too, although the
        // text before them would unpack.
        EXPECT_FALSE(decompress_asset({"/x", c.data.data(), c.data.size()}));
    }
}

TEST(ContentType, ByExtension) {
    struct Case { const char* path; std::string_view want; };
    // The type follows from what comes after the last dot of the last path segment, in any case:
    // "photo.JPG" is a JPEG, "archive.tar.gz" is judged by "gz" alone, and the dot in
    // "/folder.js/file" belongs to a folder. LICENSE counts as plain text both as an extension and
    // as a whole name; whatever else is unknown falls back to octet-stream.
    const Case cases[] = {
        {"/index.html", "text/html; charset=utf-8"},
        {"/engine.js", "text/javascript; charset=utf-8"},
        {"/grapes.min.css", "text/css; charset=utf-8"},
        {"/fonts/fonts.json", "application/json"},
        {"/fonts/Arimo-Regular.ttf", "font/ttf"},
        {"/fonts/x.woff2", "font/woff2"},
        {"/icons/32x32.png", "image/png"},
        {"/a/photo.JPG", "image/jpeg"},
        {"/logo.svg", "image/svg+xml"},
        {"/templates/classic.zip", "application/zip"},
        {"/fonts/OFL.txt", "text/plain; charset=utf-8"},
        {"/fflate.LICENSE", "text/plain; charset=utf-8"},
        {"/LICENSE", "text/plain; charset=utf-8"},
        {"/model.onnx", "application/octet-stream"},
        {"/no-extension", "application/octet-stream"},
        {"/folder.js/file", "application/octet-stream"},
        {"/archive.tar.gz", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(content_type_for(c.path), c.want);
    }
}

}  // namespace
}  // namespace tarnwick::webview
