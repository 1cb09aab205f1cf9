/*
 * Checks a zip held in memory and inflates its entries through libzip. open fills the entry list
 * from the central directory, one element per libzip index and in the same order, which lets read
 * hand its index straight to libzip. read is the single place that inflates; verify_all and
 * unpack_to loop over it, so its size and checksum tests hold for both. The list does not change
 * after open, and the caller's bytes are used in place the whole time.
 */
#include "transfer/zip_reader.hpp"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <optional>
#include <set>

#include "shared/files.hpp"

namespace tarnwick::transfer {

namespace {

constexpr std::size_t chunk_bytes = 64 * 1024;
// Memory is reserved up to this much from the declared size; beyond it the buffer grows with the
// data actually inflated, so a large declared size alone costs nothing.
constexpr std::uint64_t max_reserve_bytes = 64ull << 20;

std::string not_readable() { return std::string(msg::not_readable); }
std::string entry_sentence(std::string_view what, std::string_view name) {
    return "The zip file holds " + std::string(what) + ": " + std::string(name) + ".";
}

bool is_link(zip_t* archive, zip_uint64_t index) {
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &opsys, &attributes) != 0) return false;
    // For entries made on Unix the upper 16 bits hold the file mode. Attributes of 0xA1FF0000 give
    // mode 0xA1FF, whose type bits 0xA000 are S_IFLNK.
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

// Reads from the highest byte down: 34 12 gives 0x12, then 0x1234. Nothing is checked here, so the
// caller must know that at + width lies within `bytes`.
std::uint64_t little_endian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;) value = (value << 8) | bytes[at + i];
    return value;
}

// The array has five elements because a four-letter literal brings its terminator, which is not
// compared.
bool signature_at(std::span<const std::uint8_t> bytes, std::size_t at, const char (&signature)[5]) {
    return at + 4 <= bytes.size() && std::equal(signature, signature + 4, bytes.begin() + static_cast<std::ptrdiff_t>(at));
}

// libzip shows a NUL byte of a stored name as a blank, so "data/shared.bin<NUL>x" would pass for
// an ordinary name. The central directory that libzip has accepted is walked once more for
// names holding one; the first is answered with its NUL written as "\0".
std::optional<std::string> name_with_nul(std::span<const std::uint8_t> bytes) {
    constexpr std::size_t end_record = 22, max_comment = 65535;
    if (bytes.size() < end_record) return std::nullopt;
    std::size_t end = bytes.size() - end_record;
    while (!signature_at(bytes, end, "PK\5\6")) {
        // The end record is followed only by a comment whose length is a 16-bit number, so the
        // search backwards gives up 22 + 65535 = 65557 bytes before the end.
        if (end == 0 || bytes.size() - end >= end_record + max_comment) return std::nullopt;
        --end;
    }
    std::uint64_t count = little_endian(bytes, end + 10, 2);
    std::uint64_t at = little_endian(bytes, end + 16, 4);
    // A count or offset with all bits set means that the real value is in the zip64 end record.
    // Its 20-byte locator stands directly before the ordinary end record and holds the offset of
    // that record at byte 8.
    if ((count == 0xFFFF || at == 0xFFFFFFFF) && end >= 20 && signature_at(bytes, end - 20, "PK\6\7")) {
        const std::uint64_t zip64_end = little_endian(bytes, end - 20 + 8, 8);
        // The 56 fixed bytes are taken from the size, not added to `zip64_end`, which comes from
        // the archive and could wrap. The size is tested first so that this subtraction cannot
        // wrap either.
        if (bytes.size() < 56 || zip64_end > bytes.size() - 56 || !signature_at(bytes, zip64_end, "PK\6\6")) return std::nullopt;
        count = little_endian(bytes, zip64_end + 32, 8);
        at = little_endian(bytes, zip64_end + 48, 8);
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        // The order matters: `at` must be within the bytes before it is subtracted. Since each
        // header takes at least 46 bytes, an exaggerated `count` ends the loop here once the data
        // runs out.
        if (at > bytes.size() || bytes.size() - at < 46 || !signature_at(bytes, at, "PK\1\2")) return std::nullopt;
        const std::uint64_t name_length = little_endian(bytes, at + 28, 2);
        if (bytes.size() - at - 46 < name_length) return std::nullopt;
        const std::string_view name(reinterpret_cast<const char*>(bytes.data() + at + 46), name_length);
        if (name.find('\0') != std::string_view::npos) {
            std::string shown;
            for (char c : name) shown += c == '\0' ? std::string("\\0") : std::string(1, c);
            return shown;
        }
        // The next header follows the name, the extra field (length at 30) and the comment (length
        // at 32).
        at += 46 + name_length + little_endian(bytes, at + 30, 2) + little_endian(bytes, at + 32, 2);
    }
    return std::nullopt;
}

}  // namespace

// For example "a\b/./c/" becomes "a/b/c". An empty answer stands for refusal, so "./", which has
// no segment left, is refused along with the rest.
std::string normalise_entry_name(std::string_view name) {
    if (name.empty()) return {};
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f) return {};
    std::string unified(name);
    // Done before the tests below, so that a leading backslash and "..\x" are caught like their
    // "/" forms.
    std::replace(unified.begin(), unified.end(), '\\', '/');
    if (unified.front() == '/') return {};   // absolute
    // "C:" in front is a drive on Windows; a colon anywhere else would name a stream there.
    if (unified.find(':') != std::string::npos) return {};
    std::string out;
    std::size_t start = 0;
    while (start <= unified.size()) {
        const std::size_t end = std::min(unified.find('/', start), unified.size());
        const std::string_view segment = std::string_view(unified).substr(start, end - start);
        start = end + 1;
        if (segment.empty() || segment == ".") continue;
        if (segment == "..") return {};   // could leave the folder the entry must land in
        // The separator goes in only between kept segments, so the result neither starts nor ends
        // with "/".
        if (!out.empty()) out += '/';
        out += segment;
    }
    return out;
}

struct ZipReader::impl {
    zip_t* archive = nullptr;
    std::vector<ZipEntry> entries;
    ~impl() {
        // The archive was opened for reading only; zip_discard frees it and its source without
        // trying to write anything.
        if (archive) zip_discard(archive);
    }
};

ZipReader::ZipReader(std::unique_ptr<impl> self) : self_(std::move(self)) {}
// Defaulted here and not in the header, because unique_ptr needs the complete impl to delete it.
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;
ZipReader::~ZipReader() = default;

Result<ZipReader> ZipReader::open(std::span<const std::uint8_t> bytes, ZipLimits limits) {
    // libzip takes no bytes at all for an empty archive; nobody sends one on purpose.
    if (bytes.size() < 22) return fail(not_readable());
    auto self = std::make_unique<impl>();
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip neither copies nor frees it.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        zip_error_fini(&error);
        return fail(not_readable());
    }
    self->archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!self->archive) {
        // The archive takes over the source only when opening succeeds; until then it is ours to
        // free.
        zip_source_free(source);
        return fail(not_readable());
    }
    const zip_int64_t count = zip_get_num_entries(self->archive, 0);
    if (count < 0) return fail(not_readable());
    // Counted before a single entry is looked at, so a directory of millions costs nothing more.
    if (static_cast<std::uint64_t>(count) > limits.max_entries)
        return fail("The zip file has more than " + std::to_string(limits.max_entries) + " entries.");
    if (auto nul = name_with_nul(bytes)) return fail(entry_sentence("an entry with an unsafe name", *nul));
    std::set<std::string> seen;
    std::uint64_t total = 0;
    for (zip_uint64_t i = 0; i < static_cast<zip_uint64_t>(count); ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(self->archive, i, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_NAME) ||
            !(stat.valid & ZIP_STAT_SIZE))
            return fail(not_readable());
        const std::string_view raw = stat.name;
        const std::string name = normalise_entry_name(raw);
        if (name.empty()) return fail(std::string(msg::unsafe_name_head) + std::string(raw) + ".");
        if (is_link(self->archive, i)) return fail(entry_sentence("a link, which is not allowed", raw));
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return fail(entry_sentence("an encrypted entry", raw));
        // Compared after normalising, so "a/b" and "a\b" count as duplicates, and so do the file
        // "a" and the folder "a/".
        if (!seen.insert(name).second) return fail("The zip file holds two entries named " + name + ".");
        // `total` stays at or below the limit, so the subtraction cannot wrap.
        if (stat.size > limits.max_total_bytes - total)
            return fail("The zip file would unpack to more than " + std::to_string(limits.max_total_bytes) +
                        " bytes.");
        total += stat.size;
        // Taken from the raw name, since normalising has removed the trailing separator.
        const bool is_folder = raw.back() == '/' || raw.back() == '\\';
        self->entries.push_back({name, stat.size, is_folder});
    }
    // "a" as a file and "a/b" would need "a" to be both; unpacking would fail half way.
    for (const ZipEntry& entry : self->entries) {
        if (entry.is_folder) continue;
        // Names beginning with "a/" sort together, so the first name not below "a/" settles it.
        // Looking just behind "a" would not do: "a-b" sorts between "a" and "a/b".
        auto below = seen.lower_bound(entry.name + "/");
        if (below != seen.end() && below->starts_with(entry.name + "/"))
            return fail("The zip file holds two entries named " + entry.name + ".");
    }
    return ZipReader(std::move(self));
}

// The list lives in the heap-allocated impl, so the reference stays good when the ZipReader is
// moved.
const std::vector<ZipEntry>& ZipReader::entries() const { return self_->entries; }

const ZipEntry* ZipReader::find(std::string_view name) const {
    for (const ZipEntry& entry : self_->entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

// Each call opens the entry afresh, so an entry can be read repeatedly. An index outside the list
// throws from at().
Result<Bytes> ZipReader::read(std::size_t index) {
    const ZipEntry& entry = self_->entries.at(index);
    const std::string damaged = "The zip entry " + entry.name + " is damaged.";
    const std::string lying = "The zip entry " + entry.name + " is larger than it declares.";
    zip_file_t* file = zip_fopen_index(self_->archive, index, 0);
    if (!file) return fail(damaged);
    Bytes out;
    out.reserve(static_cast<std::size_t>(std::min(entry.size, max_reserve_bytes)));
    std::uint8_t chunk[chunk_bytes];
    for (;;) {
        const zip_int64_t got = zip_fread(file, chunk, sizeof chunk);
        if (got < 0) {
            zip_fclose(file);
            return fail(damaged);
        }
        if (got == 0) break;
        // The declared size was checked against the cap; data beyond it is refused at once.
        if (static_cast<std::uint64_t>(got) > entry.size - out.size()) {
            zip_fclose(file);
            return fail(lying);
        }
        // Reached only when the piece fits, so `out` never exceeds the declared size and the
        // subtraction above cannot wrap.
        out.insert(out.end(), chunk, chunk + got);
    }
    const int closed = zip_fclose(file);
    // An entry that ends short of its declared size is refused too, not only one that runs over.
    if (closed != 0 || out.size() != entry.size) return fail(damaged);
    return out;
}

// One entry's bytes are held at a time, so the peak memory is that of the largest entry, not of
// the archive.
Result<void> ZipReader::verify_all() {
    for (std::size_t i = 0; i < self_->entries.size(); ++i)
        if (auto bytes = read(i); !bytes) return bytes.error();
    return {};
}

Result<void> ZipReader::unpack_to(const std::filesystem::path& folder) {
    if (auto bad = verify_all(); !bad) return bad;
    if (!files::is_missing(files::examine(folder))) return fail("The folder " + folder.string() + " exists already.");
    if (auto made = files::make_folders(folder); !made) return made.error();
    for (std::size_t i = 0; i < self_->entries.size(); ++i) {
        const ZipEntry& entry = self_->entries[i];
        const std::filesystem::path target = folder / entry.name;
        // A file's parents are made from its own path, because an archive need not list folders,
        // or may list them after their files.
        const std::filesystem::path parent = entry.is_folder ? target : target.parent_path();
        if (auto made = files::make_folders(parent); !made) return made.error();
        if (entry.is_folder) continue;
        auto bytes = read(i);
        if (!bytes) return bytes.error();
        // O_EXCL: never through a link, never over another entry's file.
        if (auto written = files::write_new(target, *bytes); !written) return written.error();
    }
    return {};
}

}  // namespace tarnwick::transfer
