// Reading zip archives from outside (extras packages, workspace imports, template packages,
// readable imports). Opening checks the whole central directory before anything is handed out:
// every name is normalised and refused when absolute, on a drive, holding ".." or a NUL byte, or
// otherwise leaving the folder it must land in; links, encrypted entries and duplicate names are refused;
// the entry count and the declared unpacked total are capped. Inflating enforces the sizes again,
// so an entry that lies about its size cannot get past the cap. Writes only through `unpack_to`,
// and only after the whole archive has passed.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::transfer {

using Bytes = std::vector<std::uint8_t>;

namespace msg {
inline constexpr std::string_view not_readable = "That is not a readable zip file.";
/// Followed by the entry's name as stored and ".": a name that is absolute, on a drive, holds
/// ".." or control characters.
inline constexpr std::string_view unsafe_name_head = "The zip file holds an entry with an unsafe name: ";
}

/// Generous on purpose: the largest real package (the extras package with its models) holds a
/// few hundred entries and well under 2 GiB.
inline constexpr std::size_t max_zip_entries = 20'000;
inline constexpr std::uint64_t max_unpacked_bytes = 4ull << 30;   // 4 GiB

struct ZipLimits {
    std::size_t max_entries = max_zip_entries;
    std::uint64_t max_total_bytes = max_unpacked_bytes;
};

struct ZipEntry {
    std::string name;        // normalised: "/" separators, no "." or empty segments, no trailing "/"
    std::uint64_t size = 0;  // declared unpacked size
    bool is_folder = false;
};

/// "" when `name` is refused, else its normalised form. Backslashes count as separators (an
/// archive made on Windows); absolute names, drive letters ("C:"), ".." segments, control
/// characters and names that normalise to nothing are refused.
std::string normalise_entry_name(std::string_view name);

class ZipReader {
public:
    /// Checks the archive in `bytes` (which must outlive the reader). One sentence per refusal:
    ///   "That is not a readable zip file."
    ///   "The zip file has more than <n> entries."
    ///   "The zip file would unpack to more than <n> bytes."
    ///   "The zip file holds an entry with an unsafe name: <name>."
    ///   "The zip file holds a link, which is not allowed: <name>."
    ///   "The zip file holds an encrypted entry: <name>."
    ///   "The zip file holds two entries named <name>." (also a file that another entry treats as
    ///   its folder)
    static Result<ZipReader> open(std::span<const std::uint8_t> bytes, ZipLimits limits = {});

    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;
    ~ZipReader();

    /// In archive order.
    const std::vector<ZipEntry>& entries() const;
    /// The entry of that normalised name, or nullptr.
    const ZipEntry* find(std::string_view name) const;

    /// The unpacked bytes of entries()[index]. Never more than its declared size and never past
    /// the archive's remaining budget: "The zip entry <name> is larger than it declares.",
    /// "The zip entry <name> is damaged." (bad data or checksum).
    Result<Bytes> read(std::size_t index);

    /// Inflates every entry once without keeping the bytes: ok only when all of them unpack to
    /// their declared size with a good checksum. Callers that write files run this first, so
    /// nothing is written from an archive that fails part way.
    Result<void> verify_all();

    /// `verify_all`, then every entry written below `folder`, which must not exist yet (it is
    /// created; a folder that exists could hold links leading elsewhere). Errors: those of
    /// `verify_all`, "The folder <folder> exists already.", "Could not create <path>: <error>",
    /// "Could not write <path>: <error>". Nothing is written when the archive fails.
    Result<void> unpack_to(const std::filesystem::path& folder);

private:
    struct impl;
    explicit ZipReader(std::unique_ptr<impl> self);
    std::unique_ptr<impl> self_;
};

}  // namespace tarnwick::transfer
