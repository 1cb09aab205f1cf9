// Zips from outside: the reader's checks of the central directory (names, links, duplicates,
// sizes, names holding a NUL byte), inflating each entry against its declared size, and the
// import's sorting of a workspace zip. An entry the reader hands out is never larger than it
// declares, and every accepted name stays inside the folder it lands in.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "transfer/workspace_zip.hpp"
#include "transfer/zip_reader.hpp"

using namespace tarnwick;
using namespace tarnwick::transfer;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    // Small caps keep each run quick; the checks are the same as with the real ones.
    auto reader = ZipReader::open(bytes, {64, 1 << 20});
    if (reader) {
        for (std::size_t i = 0; i < reader->entries().size(); ++i) {
            const ZipEntry& entry = reader->entries()[i];
            fuzz::check(normalise_entry_name(entry.name) == entry.name, "a handed-out name is not normalised");
            if (auto read = reader->read(i)) fuzz::check(read->size() == entry.size, "an entry read to another size");
        }
    }
    if (auto zip = read_workspace_zip(bytes)) {
        for (const AcceptedEntry& entry : zip->accepted)
            fuzz::check(place_entry(entry.path) != Placement::skip && !entry.path.starts_with("/"),
                        "an accepted entry outside the whitelist");
    }
    return 0;
}
