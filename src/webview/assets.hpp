// The page's files, carried inside the executable as Brotli streams and looked up by exact path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnwick::webview {

struct EmbeddedAsset {
    std::string_view path;          // starts with "/", e.g. "/fonts/fonts.json"
    const std::uint8_t* data;       // one Brotli stream
    std::size_t size;
};

/// Entries sorted byte-wise by path (the build generates them that way).
struct AssetTable {
    const EmbeddedAsset* entries = nullptr;
    std::size_t count = 0;

    /// The entry of exactly this path (case-sensitive), or null.
    const EmbeddedAsset* find(std::string_view path) const;
};

/// The decompressed bytes of an entry, or nothing when the stream is damaged.
std::optional<std::vector<std::uint8_t>> decompress_asset(const EmbeddedAsset& asset);

/// Content type chosen by the path's extension ("application/octet-stream" when unknown).
std::string_view content_type_for(std::string_view path);

/// The table built into this executable.
const AssetTable& embedded_assets();

}  // namespace tarnwick::webview
