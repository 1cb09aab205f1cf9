// Writing zip archives into the data folder (exports). The archive goes through the file layer:
// a file created new, written in pieces and flushed before `finish` answers. Entries are stored
// or deflated by their name, and entries of 4 GiB or more get ZIP64 size fields. Entries given
// as a file or as a maker are read only while the archive is written, one at a time, so an
// archive of any size needs the memory of its largest entry, not of the whole.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "shared/result.hpp"

namespace tarnwick::transfer {

using Bytes = std::vector<std::uint8_t>;

/// True for entries kept uncompressed because their content is compressed or sealed already:
/// names ending, in any case, in ".bin", ".zip", ".pdf", ".sealed", ".png" or ".jpg".
bool is_stored_uncompressed(std::string_view entry_name);

class ZipWriter {
public:
    using Maker = std::function<Result<Bytes>()>;

    /// Creates `path`, which must not exist: "Could not create <path>: <cause>". Every entry
    /// carries `modified_unix` as its time.
    static Result<ZipWriter> create(const std::filesystem::path& path, std::uint64_t modified_unix);

    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) noexcept;
    /// Removes the file unless `finish` succeeded.
    ~ZipWriter();

    /// An entry holding `bytes`. Entry names use "/" between folders and are valid UTF-8.
    /// Error: "Could not write the zip: <cause>".
    Result<void> add_bytes(const std::string& name, Bytes bytes);
    /// An entry holding the file's bytes as they are when the archive is written; `size_bytes`
    /// is what the caller found when it looked (it decides the size fields).
    Result<void> add_file(const std::string& name, const std::filesystem::path& file, std::uint64_t size_bytes);
    /// An entry whose bytes `make` gives when the archive is written; its error ends the archive.
    Result<void> add_made(const std::string& name, Maker make, std::uint64_t size_bytes);

    /// Entries added so far.
    std::size_t entry_count() const;

    /// Writes every entry and the central directory, flushes the file and closes it. Errors: the
    /// first error of an entry ("Could not read <file>: <cause>" for a file, a maker's own), else
    /// "Could not write the zip: <cause>". On failure the file is removed.
    Result<void> finish();

private:
    struct impl;
    explicit ZipWriter(std::unique_ptr<impl> self);
    std::unique_ptr<impl> self_;
};

}  // namespace tarnwick::transfer
