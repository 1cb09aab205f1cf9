/*
 * Writes archives to a temporary folder and examines them three ways: through libzip's directory,
 * through the raw local headers and through the program's own reader. A writer is created on a
 * path, given entries, then finished; errors from an entry's source come out of finish, not out of
 * the add call. The later tests check that a failed, abandoned or faulted archive leaves no file
 * behind, and that an existing path is neither replaced nor removed.
 */
#include "transfer/zip_writer.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"
#include "transfer/zip_reader.hpp"

namespace tarnwick::transfer {
namespace {

using tarnwick::testing::read_text;
using tarnwick::testing::TempFolder;
using tarnwick::testing::write_text;
namespace fs = std::filesystem;
namespace seam = files::seam;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes read_bytes(const fs::path& path) {
    const std::string text = read_text(path);
    return Bytes(text.begin(), text.end());
}

// How each entry was packed, straight from the archive's directory.
struct Packed {
    std::string name;
    // ZIP_CM_STORE or ZIP_CM_DEFLATE, as recorded in the archive.
    zip_uint16_t method;
    // Unpacked size, so it is the same for a stored and a deflated entry.
    std::uint64_t size;
};

// ZIP_CHECKCONS makes libzip compare the headers with each other, so an archive that merely opens
// is not enough. The source borrows the bytes of zip without owning them. A failure is recorded
// and gives an empty list, so callers check the count before indexing.
std::vector<Packed> packed_entries(const Bytes& zip) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(zip.data(), zip.size(), 0, &error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error);
    std::vector<Packed> out;
    if (!archive) {
        // A failed open leaves the source with the caller; after a successful one the archive owns
        // it and zip_discard releases it.
        zip_source_free(source);
        ADD_FAILURE() << "libzip cannot open the archive: " << zip_error_strerror(&error);
        return out;
    }
    for (zip_int64_t i = 0; i < zip_get_num_entries(archive, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st);
        // The name pointer belongs to the archive, so it is copied into a string before the
        // archive is discarded.
        out.push_back({st.name, st.comp_method, st.size});
    }
    zip_discard(archive);
    return out;
}

// Whether the local header of the entry at `name` carries a ZIP64 extra field (id 0x0001).
bool local_header_has_zip64(const Bytes& zip, std::string_view name) {
    // A local header has 30 fixed bytes, with the name length at offset 26 and the extra length at
    // 28; the name and then the extra field follow.
    for (std::size_t i = 0; i + 30 <= zip.size(); ++i) {
        if (std::memcmp(zip.data() + i, "PK\3\4", 4) != 0) continue;
        // Both lengths are little-endian: data/on-disk.bin has 16 characters, stored as the bytes
        // 0x10 0x00.
        const std::size_t name_length = zip[i + 26] | (zip[i + 27] << 8);
        const std::size_t extra_length = zip[i + 28] | (zip[i + 29] << 8);
        if (std::string_view(reinterpret_cast<const char*>(zip.data() + i + 30), name_length) != name) continue;
        // The extra field is a run of blocks, each with a two-byte id, a two-byte length and that
        // many bytes of data. A block with 9 bytes of data therefore moves the position on by 13.
        for (std::size_t at = i + 30 + name_length; at + 4 <= i + 30 + name_length + extra_length;) {
            const unsigned id = zip[at] | (zip[at + 1] << 8);
            const std::size_t length = zip[at + 2] | (zip[at + 3] << 8);
            if (id == 0x0001) return true;
            at += 4 + length;
        }
        return false;
    }
    // Without this a misspelt name would return false and look like a header free of ZIP64.
    ADD_FAILURE() << "no local header for " << name;
    return false;
}

TEST(ZipWriter, StorageFollowsTheName) {
    struct Row { const char* name; bool stored; };
    const Row rows[] = {{"data/shared.bin", true}, {"templates/a.zip", true}, {"Invoices/a.PDF", true},
                        {"backups/legacy/x.sealed", true}, {"media/a.png", true}, {"media/b.JPG", true},
                        {"invoices.json", false}, {"log/audit.log", false}, {"media/c.jpeg", false},
                        {"notes.pdf.txt", false}};
    TempFolder tmp;
    auto writer = ZipWriter::create(tmp / "out.zip", 1790000000);
    ASSERT_TRUE(writer) << writer.error().message;
    // Every entry gets the same, highly compressible text, so a difference in method can come only
    // from the name.
    const std::string text(20'000, 'a');
    for (const Row& r : rows) ASSERT_TRUE(writer->add_bytes(r.name, bytes_of(text)));
    ASSERT_TRUE(writer->finish());
    const auto packed = packed_entries(read_bytes(tmp / "out.zip"));
    // Must hold before the loop, which pairs packed entries with rows by index.
    ASSERT_EQ(packed.size(), std::size(rows));
    for (std::size_t i = 0; i < packed.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        // Checks the predicate and the method actually written against the same row, so the two
        // cannot drift apart unnoticed.
        EXPECT_EQ(is_stored_uncompressed(rows[i].name), rows[i].stored);
        EXPECT_EQ(packed[i].name, rows[i].name);
        EXPECT_EQ(packed[i].method, rows[i].stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
        EXPECT_EQ(packed[i].size, text.size());
    }
}

TEST(ZipWriter, RoundTripThroughTheReader) {
    TempFolder tmp;
    write_text(tmp / "on-disk.bin", std::string(3 << 20, 'q'));   // larger than the write buffer
    auto writer = ZipWriter::create(tmp / "out.zip", 1790000000);
    ASSERT_TRUE(writer);
    ASSERT_TRUE(writer->add_bytes("tarnwick-export.json", bytes_of("{}")));
    ASSERT_TRUE(writer->add_file("data/on-disk.bin", tmp / "on-disk.bin", 3 << 20));
    // The bytes come from a callback, and the 10 is the length of "made later". The name has a
    // non-ASCII letter to show that it survives the trip.
    ASSERT_TRUE(writer->add_made("made/ü.json", [] { return Result<Bytes>(bytes_of("made later")); }, 10));
    ASSERT_TRUE(writer->add_bytes("empty.txt", {}));
    EXPECT_EQ(writer->entry_count(), 4u);
    ASSERT_TRUE(writer->finish());

    // Kept in a variable because the reader works on these bytes for the rest of the test.
    const Bytes zip = read_bytes(tmp / "out.zip");
    auto reader = ZipReader::open(zip);
    ASSERT_TRUE(reader) << reader.error().message;
    ASSERT_EQ(reader->entries().size(), 4u);
    EXPECT_EQ(reader->entries()[0].name, "tarnwick-export.json");
    EXPECT_EQ(reader->read(1)->size(), std::size_t(3) << 20);
    EXPECT_EQ(reader->entries()[2].name, "made/ü.json");
    EXPECT_EQ(*reader->read(2), bytes_of("made later"));
    EXPECT_TRUE(reader->read(3)->empty());
    EXPECT_TRUE(reader->verify_all());
    // 3 << 20 is 3145728 bytes, which fits the ordinary 32-bit size fields, so the header has no
    // need of the extra field.
    EXPECT_FALSE(local_header_has_zip64(zip, "data/on-disk.bin"));
}

TEST(ZipWriter, FailuresRemoveTheFile) {
    TempFolder tmp;
    const fs::path out = tmp / "out.zip";
    {
        SCOPED_TRACE("an entry's own error wins");
        auto writer = ZipWriter::create(out, 0);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->add_bytes("a.json", bytes_of("{}")));
        // Adding a file that does not exist succeeds; the read error waits until finish.
        ASSERT_TRUE(writer->add_file("gone.bin", tmp / "gone.bin", 5));
        auto finished = writer->finish();
        ASSERT_FALSE(finished);
        EXPECT_EQ(finished.error().message,
                  "Could not read " + (tmp / "gone.bin").string() + ": No such file or directory.");
        // The writer is still in scope here, so finish itself has removed the file rather than
        // leaving it to the destructor.
        EXPECT_FALSE(fs::exists(out));
    }
    {
        SCOPED_TRACE("a maker's error");
        auto writer = ZipWriter::create(out, 0);
        ASSERT_TRUE(writer);
        // The callback's message must come through word for word, without a prefix about reading
        // or writing.
        ASSERT_TRUE(writer->add_made("t.zip", [] { return Result<Bytes>(fail("A template is damaged.")); }, 1));
        auto finished = writer->finish();
        ASSERT_FALSE(finished);
        EXPECT_EQ(finished.error().message, "A template is damaged.");
        EXPECT_FALSE(fs::exists(out));
    }
    {
        SCOPED_TRACE("abandoned before finishing");
        auto writer = ZipWriter::create(out, 0);
        ASSERT_TRUE(writer);
        ASSERT_TRUE(writer->add_bytes("a.json", bytes_of("{}")));
    }
    // Checked after the block, because here only the writer's destruction can remove the file.
    EXPECT_FALSE(fs::exists(out));
    {
        SCOPED_TRACE("never over an existing file or link");
        write_text(tmp / "elsewhere.txt", "keep");
        // Opening the output through this link would overwrite elsewhere.txt, so create has to
        // refuse the link itself.
        fs::create_symlink(tmp / "elsewhere.txt", out);
        auto writer = ZipWriter::create(out, 0);
        ASSERT_FALSE(writer);
        EXPECT_EQ(writer.error().message, "Could not create " + out.string() + ": File exists.");
        EXPECT_EQ(read_text(tmp / "elsewhere.txt"), "keep");
        // A refused create must also leave the link in place, since the writer did not make it.
        EXPECT_TRUE(fs::is_symlink(out));
    }
}

// A disk fault at any operation of writing: the answer is the write error, never success, and
// the partly written file is gone.
TEST(ZipWriter, DiskFaultAtEveryOperation) {
    TempFolder tmp;
    write_text(tmp / "a.bin", std::string(3 << 20, 'a'));
    const fs::path out = tmp / "out.zip";
    // The writer is local to the lambda, so by the time a result is examined its destructor has
    // run as well.
    auto write_archive = [&]() -> Result<void> {
        auto writer = ZipWriter::create(out, 0);
        if (!writer) return writer.error();
        if (auto added = writer->add_file("a.bin", tmp / "a.bin", 3 << 20); !added) return added;
        if (auto added = writer->add_bytes("b.json", bytes_of(std::string(100'000, 'b'))); !added) return added;
        return writer->finish();
    };
    seam::reset();
    ASSERT_TRUE(write_archive());
    // The fault-free run measures how many operations there are to break; the lower bound keeps
    // the loop below from passing with next to nothing tested.
    const std::uint64_t steps = seam::count();
    ASSERT_GE(steps, 5u);
    // create refuses an existing path, so the good archive would make each later run fail for the
    // wrong reason.
    fs::remove(out);
    // Operations are numbered from 1, so the last round hits the final one, where an unchecked
    // result would be easiest to miss.
    for (std::uint64_t at = 1; at <= steps; ++at) {
        SCOPED_TRACE("fault at operation " + std::to_string(at));
        seam::reset({at, seam::Fault::fail_once, ENOSPC});
        auto written = write_archive();
        // Disarmed before the checks, so a fault that has not fired cannot reach later work.
        seam::reset();
        ASSERT_FALSE(written);
        // Only the cause is compared, leaving the start of the sentence free to differ between
        // operations.
        EXPECT_TRUE(written.error().message.find("No space left on device.") != std::string::npos)
            << written.error().message;
        EXPECT_FALSE(fs::exists(out));
    }
}

}  // namespace
}  // namespace tarnwick::transfer
