// Shared pieces of the fuzz targets: a scratch folder that lives as long as the process, the
// fixed keys that the committed seeds were sealed with, and a check that stops the run with a
// report when an invariant breaks (libFuzzer then keeps the input as a crash).
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "vault/crypto.hpp"

namespace tarnwick::fuzz {

namespace fs = std::filesystem;

/// Stops the process with `what` on standard error when `ok` is false.
inline void check(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "fuzz invariant broken: %s\n", what);
    std::abort();
}

/// One folder per process under the system's temporary folder; removed at exit.
inline const fs::path& scratch_folder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "tarnwick-fuzz-XXXXXX").string();
        check(::mkdtemp(pattern.data()) != nullptr, "mkdtemp failed");
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch_folder(), ec);
        });
        return fs::path(pattern);
    }();
    return folder;
}

inline void write_file(const fs::path& path, std::string_view content) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string_view as_text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

/// 32 bytes all equal to `fill`: the fixed keys the seeds were made with.
inline vault::Bytes fixed_bytes(std::uint8_t fill) { return vault::Bytes(vault::key_bytes, fill); }

inline constexpr std::uint8_t shared_key_fill = 0x11;
inline constexpr std::uint8_t issuer_key_fill = 0x22;
inline constexpr std::uint8_t next_shared_key_fill = 0x33;
inline constexpr std::uint8_t signing_seed_fill = 0x44;
inline constexpr std::uint8_t audit_secret_fill = 0x55;

}  // namespace tarnwick::fuzz
