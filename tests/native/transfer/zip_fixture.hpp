// Archives for tests: real zips made by libzip from a list of entries, and the edits that make
// them lie (a declared size the data does not have, a name holding a NUL byte).
#pragma once

#include <sys/stat.h>
#include <zip.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::testing::zips {

using Bytes = std::vector<std::uint8_t>;

struct Item {
    std::string name;
    std::string content;
    bool is_link = false;
};

/// A real archive made by libzip (deflated), so the reader is tested on what tools write.
inline Bytes make_zip(const std::vector<Item>& items) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip_open_from_source failed");
    zip_source_keep(buffer);
    for (const Item& item : items) {
        zip_source_t* data = zip_source_buffer(archive, item.content.data(), item.content.size(), 0);
        const zip_int64_t index = item.name.back() == '/' ? zip_dir_add(archive, item.name.c_str(), ZIP_FL_ENC_UTF_8)
                                                          : zip_file_add(archive, item.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) throw std::runtime_error("zip_file_add failed: " + item.name);
        if (item.name.back() == '/') zip_source_free(data);
        if (item.is_link)
            zip_file_set_external_attributes(archive, index, 0, ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    zip_source_open(buffer);
    zip_source_seek(buffer, 0, SEEK_END);
    const zip_int64_t size = zip_source_tell(buffer);
    zip_source_seek(buffer, 0, SEEK_SET);
    Bytes out(static_cast<std::size_t>(size));
    zip_source_read(buffer, out.data(), out.size());
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return out;
}

/// Rewrites the unpacked size of every entry in both the local and the central headers: the
/// archive then declares a size its data does not have.
inline Bytes declare_size(Bytes zip, std::uint32_t size) {
    auto put = [&](std::size_t at) { std::memcpy(zip.data() + at, &size, 4); };   // little-endian host
    for (std::size_t i = 0; i + 46 <= zip.size(); ++i) {
        if (std::memcmp(zip.data() + i, "PK\3\4", 4) == 0) put(i + 22);
        else if (std::memcmp(zip.data() + i, "PK\1\2", 4) == 0) put(i + 24);
    }
    return zip;
}

/// The archive with every occurrence of `from` in its entry names (local and central headers)
/// replaced by `to`, byte for byte (same length): for names no tool would write, such as one
/// holding a NUL byte.
inline Bytes patch_names(Bytes zip, std::string_view from, std::string_view to) {
    if (from.size() != to.size()) throw std::logic_error("patch_names keeps lengths");
    for (std::size_t i = 0; i + from.size() <= zip.size(); ++i)
        if (std::memcmp(zip.data() + i, from.data(), from.size()) == 0) std::memcpy(zip.data() + i, to.data(), to.size());
    return zip;
}

}  // namespace tarnwick::testing::zips
