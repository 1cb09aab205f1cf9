/*
 * Writes a new zip through libzip by means of two callback sources: Sink receives the archive's
 * bytes and LazyEntry supplies the bytes of one entry. The add methods only register entries;
 * makers run and data is compressed inside zip_close, which finish calls. libzip holds raw
 * pointers to the sink and the entries, which is why they live in the heap-allocated impl and not
 * in the movable ZipWriter. A writer dropped without a successful finish tries to remove its file.
 */
#include "transfer/zip_writer.hpp"

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

#include "shared/files.hpp"

namespace tarnwick::transfer {

namespace fs = std::filesystem;

namespace {

// Text compresses well; deflate level 6 is what zip tools use by default.
constexpr zip_uint32_t deflate_level = 6;
// libzip writes in small pieces; they are gathered so the file layer sees few, large writes.
constexpr std::size_t sink_buffer_bytes = 1 << 20;

// Must be in lower case, since is_stored_uncompressed folds only the entry's name.
constexpr std::string_view stored_suffixes[] = {".bin", ".zip", ".pdf", ".sealed", ".png", ".jpg"};

// Copies the text, which belongs to `error`, so the sentence outlives a later zip_error_fini.
std::string zip_error_sentence(zip_error_t* error) {
    return "Could not write the zip: " + std::string(zip_error_strerror(error)) + ".";
}

// The archive's own file, as libzip sees it: a new file it writes into, seeks in and commits.
// Nothing is read back: the archive is always made new.
struct Sink {
    fs::path path;
    files::PieceFile file;
    // One unbroken run of bytes not yet in the file, covering buffer_at up to buffer_at +
    // buffer.size().
    Bytes buffer;
    std::uint64_t buffer_at = 0;   // where the buffered bytes go in the file
    // Where libzip's next write goes; it is ahead of the file by whatever the buffer holds.
    std::uint64_t position = 0;
    // The furthest end of any write so far, needed for seeks counted from the end.
    std::uint64_t size = 0;
    zip_error_t error{};

    bool flush() {
        if (buffer.empty()) return true;
        if (auto written = file.write_at(buffer_at, buffer); !written) {
            zip_error_set(&error, ZIP_ER_WRITE, written.error().os_error);
            return false;
        }
        // Moving on by what was written lets the next write continue the run. After a failure
        // neither the buffer nor its place changes.
        buffer_at += buffer.size();
        buffer.clear();
        return true;
    }

    zip_int64_t write(const void* data, zip_uint64_t length) {
        // The buffer can hold only adjoining bytes, so a write that starts elsewhere first sends
        // out the old run and begins a new one.
        if (position != buffer_at + buffer.size()) {
            if (!flush()) return -1;
            buffer_at = position;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        buffer.insert(buffer.end(), bytes, bytes + length);
        position += length;
        // Going back to fill in a header must not shrink the size: with 1000 bytes written, 30
        // more at position 100 leave position at 130 and size at 1000.
        size = std::max(size, position);
        // Pieces of 65,536 bytes are gathered until the sixteenth brings the buffer to 1,048,576
        // bytes.
        if (buffer.size() >= sink_buffer_bytes && !flush()) return -1;
        return static_cast<zip_int64_t>(length);
    }

    zip_int64_t seek(void* data, zip_uint64_t length) {
        const zip_int64_t target =
            zip_source_seek_compute_offset(position, size, data, length, &error);
        if (target < 0) return -1;
        // The buffered bytes belong to the old position, so they go out before it changes.
        if (!flush()) return -1;
        position = static_cast<std::uint64_t>(target);
        buffer_at = position;
        return 0;
    }

    // The last partial buffer has to be in the file before finish(). The system's error number is
    // passed along so that write_error can turn it into text.
    zip_int64_t commit() {
        if (!flush()) return -1;
        if (auto done = file.finish(); !done) {
            zip_error_set(&error, ZIP_ER_WRITE, done.error().os_error);
            return -1;
        }
        return 0;
    }

    static zip_int64_t callback(void* self_ptr, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<Sink*>(self_ptr);
        switch (command) {
            case ZIP_SOURCE_BEGIN_WRITE:
            case ZIP_SOURCE_OPEN:
            case ZIP_SOURCE_CLOSE:
            case ZIP_SOURCE_FREE:
                return 0;
            case ZIP_SOURCE_STAT:
                // The file was created empty just now: libzip starts a new archive.
                zip_error_set(&self.error, ZIP_ER_READ, ENOENT);
                return -1;
            case ZIP_SOURCE_READ: return 0;
            case ZIP_SOURCE_SEEK: return 0;
            case ZIP_SOURCE_TELL: return 0;
            case ZIP_SOURCE_WRITE: return self.write(data, length);
            case ZIP_SOURCE_SEEK_WRITE: return self.seek(data, length);
            // Counts buffered bytes as written, because libzip takes offsets for its directory
            // from this answer.
            case ZIP_SOURCE_TELL_WRITE: return static_cast<zip_int64_t>(self.position);
            case ZIP_SOURCE_COMMIT_WRITE: return self.commit();
            case ZIP_SOURCE_ROLLBACK_WRITE:
            case ZIP_SOURCE_REMOVE:
                // The owner removes the file once libzip is done with it.
                return 0;
            // After a -1, libzip fetches the cause through this command.
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&self.error, data, length);
            case ZIP_SOURCE_SUPPORTS: return ZIP_SOURCE_SUPPORTS_WRITABLE;
            default:
                zip_error_set(&self.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

// One entry's bytes: given at once (no maker), or made when libzip opens the entry and dropped
// when it closes it.
struct LazyEntry {
    // Empty when the bytes were given at once; open, close and stat tell the two kinds of entry
    // apart by it.
    ZipWriter::Maker make;
    // The size stated when the entry was added, reported while the made bytes do not exist.
    std::uint64_t size_bytes = 0;
    std::uint64_t modified_unix = 0;
    // Points at the writer's `first_error`, shared by its entries.
    std::optional<Error>* first_error = nullptr;
    Bytes data;
    std::size_t read_at = 0;
    bool opened = false;
    zip_error_t error{};

    zip_int64_t open() {
        // Back to the start, so an entry that libzip opens again is read in full.
        read_at = 0;
        if (!make) return 0;
        auto made = make();
        if (!made) {
            // libzip can carry only an error code, so the maker's own error is kept here for
            // finish. Later failures do not replace the first.
            if (!*first_error) *first_error = made.error();
            zip_error_set(&error, ZIP_ER_READ, EIO);
            return -1;
        }
        data = std::move(*made);
        opened = true;
        return 0;
    }

    void close() {
        // Bytes given at once stay, because no maker could bring them back for another opening.
        if (!make) return;
        // Swapping with an empty vector gives up the capacity, which clear() would keep.
        Bytes().swap(data);   // the memory goes as soon as the entry is written
        opened = false;
    }

    zip_int64_t read(void* out, zip_uint64_t length) {
        // Ten bytes read with a length of 8 come as 8, then 2, then 0, which tells libzip that the
        // entry has ended.
        const std::size_t n = static_cast<std::size_t>(std::min<zip_uint64_t>(length, data.size() - read_at));
        if (n > 0) std::memcpy(out, data.data() + read_at, n);   // an empty entry has no buffer at all
        read_at += n;
        return static_cast<zip_int64_t>(n);
    }

    zip_int64_t stat(void* data_out, zip_uint64_t length) {
        // Checks that libzip's buffer can hold a zip_stat_t; if not, it sets `error` and gives
        // null.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data_out, length, &error);
        if (!st) return -1;
        zip_stat_init(st);
        st->valid = ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        // The real size is known for given bytes and while a made entry is open. Before and after
        // that, the stated size has to serve.
        st->size = opened || !make ? data.size() : size_bytes;
        st->mtime = static_cast<time_t>(modified_unix);
        return sizeof(zip_stat_t);
    }

    static zip_int64_t callback(void* self_ptr, void* data, zip_uint64_t length, zip_source_cmd_t command) {
        auto& self = *static_cast<LazyEntry*>(self_ptr);
        switch (command) {
            case ZIP_SOURCE_OPEN: return self.open();
            case ZIP_SOURCE_READ: return self.read(data, length);
            case ZIP_SOURCE_CLOSE: self.close(); return 0;
            case ZIP_SOURCE_STAT: return self.stat(data, length);
            case ZIP_SOURCE_ERROR: return zip_error_to_data(&self.error, data, length);
            case ZIP_SOURCE_FREE: return 0;
            case ZIP_SOURCE_SUPPORTS:
                // Seeking is not offered, so libzip reads the entry from front to back. The -1
                // ends the argument list.
                return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                      ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
            default:
                zip_error_set(&self.error, ZIP_ER_OPNOTSUPP, 0);
                return -1;
        }
    }
};

}  // namespace

// "Scan.PDF" matches ".pdf". Only the letters A to Z are folded, whatever the locale.
bool is_stored_uncompressed(std::string_view entry_name) {
    for (std::string_view suffix : stored_suffixes) {
        if (entry_name.size() < suffix.size()) continue;
        const std::string_view end = entry_name.substr(entry_name.size() - suffix.size());
        const bool same = std::equal(end.begin(), end.end(), suffix.begin(), [](char a, char b) {
            return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
        });
        if (same) return true;
    }
    return false;
}

struct ZipWriter::impl {
    Sink sink;
    zip_t* archive = nullptr;
    std::uint64_t modified_unix = 0;
    // Addresses handed to libzip stay put: each entry lives on its own.
    std::vector<std::unique_ptr<LazyEntry>> entries;
    std::optional<Error> first_error;
    std::size_t count = 0;
    // True once there is no file left to remove: closed with success, already discarded, or never
    // created.
    bool finished = false;

    // Runs before the members are destroyed, so the sink and the entries still exist when
    // zip_discard calls back into them.
    ~impl() { discard(); }

    // Drops the archive and removes its file; a second try covers a fault of the moment, since
    // a readable export must not leave decrypted data behind.
    void discard() {
        if (archive) zip_discard(archive);
        archive = nullptr;
        if (finished) return;
        finished = true;
        // The file object is let go before its path is removed, since some systems refuse to
        // remove an open file.
        sink.file = files::PieceFile();
        if (auto removed = files::remove_file(sink.path); !removed && !files::is_missing(removed))
            (void)files::remove_file(sink.path);
    }

    // Reads the archive's error, so it must be called before discard().
    Error write_error() {
        // The sink's own error says more (the system's text) than libzip's summary of it.
        zip_error_t* error = zip_error_code_zip(&sink.error) != ZIP_ER_OK ? &sink.error : zip_get_error(archive);
        if (zip_error_code_zip(error) == ZIP_ER_WRITE)
            return fail("Could not write the zip: " + files::error_text(zip_error_code_system(error)));
        return fail(zip_error_sentence(error));
    }

    Result<void> add(const std::string& name, std::unique_ptr<LazyEntry> entry) {
        entry->modified_unix = modified_unix;
        entry->first_error = &first_error;
        zip_source_t* source = zip_source_function(archive, LazyEntry::callback, entry.get());
        if (!source) return fail(zip_error_sentence(zip_get_error(archive)));
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // Only a successful zip_file_add takes over the source. Freeing it calls back into
            // `entry`, which is still alive here.
            zip_source_free(source);
            return fail(zip_error_sentence(zip_get_error(archive)));
        }
        const zip_int32_t method = is_stored_uncompressed(name) ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
        const zip_uint32_t level = method == ZIP_CM_STORE ? 0 : deflate_level;
        if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), method, level) != 0 ||
            zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), static_cast<time_t>(modified_unix), 0) != 0)
            return fail(zip_error_sentence(zip_get_error(archive)));
        entries.push_back(std::move(entry));
        ++count;
        return {};
    }
};

ZipWriter::ZipWriter(std::unique_ptr<impl> self) : self_(std::move(self)) {}
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;
ZipWriter::~ZipWriter() = default;

Result<ZipWriter> ZipWriter::create(const fs::path& path, std::uint64_t modified_unix) {
    auto self = std::make_unique<impl>();
    self->modified_unix = modified_unix;
    self->sink.path = path;
    zip_error_init(&self->sink.error);
    auto file = files::PieceFile::create(path);
    if (!file) {
        // The destructor must not remove what stands at `path`, as this writer did not create it.
        self->finished = true;   // nothing of ours to remove
        return fail(files::could_not("create", path, file.error()));
    }
    self->sink.file = std::move(*file);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(Sink::callback, &self->sink, &error);
    if (source) {
        self->archive = zip_open_from_source(source, ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!self->archive) zip_source_free(source);
    }
    if (!self->archive) {
        // Built before zip_error_fini frees the text. Returning then destroys the impl, which
        // removes the new file.
        std::string sentence = zip_error_sentence(&error);
        zip_error_fini(&error);
        return fail(std::move(sentence));
    }
    zip_error_fini(&error);
    // The "no such file" that told libzip to start a new archive is no error of writing.
    zip_error_fini(&self->sink.error);
    zip_error_init(&self->sink.error);
    return ZipWriter(std::move(self));
}

Result<void> ZipWriter::add_bytes(const std::string& name, Bytes bytes) {
    auto entry = std::make_unique<LazyEntry>();
    // Must be read before the move below empties `bytes`.
    entry->size_bytes = bytes.size();
    entry->data = std::move(bytes);
    return self_->add(name, std::move(entry));
}

// The file is read only when finish reaches the entry, so it must still be there then. The lambda
// keeps its own copy of the path.
Result<void> ZipWriter::add_file(const std::string& name, const fs::path& file, std::uint64_t size_bytes) {
    return add_made(
        name,
        [file]() { return files::read_all(file); },
        size_bytes);
}

// Whatever `make` refers to must stay valid until finish, since it is not called here.
Result<void> ZipWriter::add_made(const std::string& name, Maker make, std::uint64_t size_bytes) {
    auto entry = std::make_unique<LazyEntry>();
    entry->make = std::move(make);
    entry->size_bytes = size_bytes;
    return self_->add(name, std::move(entry));
}

std::size_t ZipWriter::entry_count() const { return self_->count; }

// Ends the writer either way: the archive pointer is null afterwards, so no add or second finish
// may follow.
Result<void> ZipWriter::finish() {
    impl& self = *self_;
    if (zip_close(self.archive) == 0) {
        self.archive = nullptr;   // zip_close frees it on success
        self.finished = true;
        return {};
    }
    // A maker's failure reaches libzip as a bare read error, so the kept one is preferred. The
    // error is copied before discard() frees the archive it may come from.
    Error error = self.first_error ? *self.first_error : self.write_error();
    self.discard();
    return error;
}

}  // namespace tarnwick::transfer
