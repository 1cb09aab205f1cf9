/*
 * Exercises zip reading from memory: entry names are normalised, then whole archives go from the
 * fixture's builder through open, read, verify_all and unpack_to. Well-formed archives must come
 * back byte for byte, while malformed ones must fail with an exact sentence, whether opening or
 * unpacking reports it. The fixture's edits change header fields and names after packing, since
 * libzip itself would write consistent ones. The archive bytes have to stay alive as long as the
 * reader made from them.
 */
#include "transfer/zip_reader.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <cstring>
#include <string>
#include <vector>

#include "shared/temp_folder.hpp"
#include "transfer/zip_fixture.hpp"

namespace tarnwick::transfer {
namespace {

using tarnwick::testing::TempFolder;
using namespace tarnwick::testing::zips;
namespace fs = std::filesystem;

// A parent segment is refused wherever it stands: a/../b would resolve to b, inside the folder,
// yet it gives the same result as ../evil. Backslashes count as separators before that check, so
// a\..\..\evil cannot pass as one odd file name.
TEST(NormaliseEntryName, Cases) {
    struct Case { const char* name; std::string in, want; };
    const Case cases[] = {
        {"plain", "template.html", "template.html"},
        {"nested", "fonts/a.woff2", "fonts/a.woff2"},
        {"folder entry", "fonts/", "fonts"},
        {"dot segments and doubled slashes dropped", "./a//b/./c", "a/b/c"},
        {"backslashes are separators", "fonts\\a.woff2", "fonts/a.woff2"},
        {"parent", "../evil", ""},
        {"parent inside", "a/../../evil", ""},
        {"parent even when it stays inside", "a/../b", ""},
        {"parent through backslashes", "a\\..\\..\\evil", ""},
        {"absolute", "/etc/passwd", ""},
        {"absolute through a backslash", "\\evil", ""},
        {"drive letter", "C:/evil", ""},
        {"drive-relative", "C:evil", ""},
        {"control character", std::string("a\nb"), ""},
        {"empty", "", ""},
        {"only dots", "./", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(normalise_entry_name(c.in), c.want);
    }
}

TEST(ZipReader, ReadsWhatWasPacked) {
    // Repeated letters pack to far fewer than 300,000 bytes, so the size checks below can pass
    // only with the unpacked size.
    const std::string big(300'000, 'x');
    const Bytes zip = make_zip({{"fonts/", ""}, {"fonts/a.txt", "alpha"}, {"template.html", big}, {"empty", ""}});
    auto reader = ZipReader::open(zip);
    ASSERT_TRUE(reader) << reader.error().message;
    // Fatal on purpose: the indexes used below would run past the end of a shorter list.
    ASSERT_EQ(reader->entries().size(), 4u);
    EXPECT_TRUE(reader->entries()[0].is_folder);
    // Packed as fonts/, the folder loses its trailing slash and is told apart by is_folder alone.
    EXPECT_EQ(reader->entries()[0].name, "fonts");
    ASSERT_NE(reader->find("template.html"), nullptr);
    EXPECT_EQ(reader->find("template.html")->size, big.size());
    // Entries keep the order they were packed in, so index 2 is template.html.
    auto text = reader->read(2);
    ASSERT_TRUE(text);
    EXPECT_EQ(std::string(text->begin(), text->end()), big);
    EXPECT_TRUE(reader->verify_all());

    TempFolder tmp;
    // The target must not exist yet; unpack_to makes it, along with the fonts folder inside.
    ASSERT_TRUE(reader->unpack_to(tmp / "out"));
    EXPECT_EQ(tarnwick::testing::read_text(tmp / "out" / "fonts" / "a.txt"), "alpha");
    EXPECT_EQ(fs::file_size(tmp / "out" / "template.html"), big.size());
    EXPECT_EQ(fs::file_size(tmp / "out" / "empty"), 0u);
    // A folder that exists could hold links leading elsewhere.
    auto again = reader->unpack_to(tmp / "out");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error().message, "The folder " + (tmp / "out").string() + " exists already.");
}

TEST(ZipReader, LimitsAreInclusive) {
    const Bytes zip = make_zip({{"a", "12345"}, {"b", "67890"}});
    // Two entries of five bytes each meet both limits exactly: 2 entries and 10 bytes in total.
    // Lowering either limit by one must refuse the archive.
    EXPECT_TRUE(ZipReader::open(zip, {2, 10}));
    EXPECT_FALSE(ZipReader::open(zip, {1, 10}));
    EXPECT_FALSE(ZipReader::open(zip, {2, 9}));
}

// Every hostile archive is refused with its one sentence, and nothing appears on disk.
TEST(ZipReader, HostileArchives) {
    const std::string zeros(100'000, '\0');
    struct Row {
        const char* name;
        Bytes zip;
        ZipLimits limits;
        std::string want;
    };
    // The huge size needs two entries: 0xFFFFFFF0 is 4294967280, still 16 below the limit, but
    // twice that is 8589934560. In the duplicate row ./a.txt normalises to a.txt and collides, and
    // a/b needs a folder where the file a already stands.
    const Row rows[] = {
        {"not a zip", {'P', 'K', 'x', 'y', 'z'}, {}, "That is not a readable zip file."},
        {"parent folder", make_zip({{"ok.txt", "a"}, {"../evil.txt", "b"}}), {},
         "The zip file holds an entry with an unsafe name: ../evil.txt."},
        {"absolute", make_zip({{"/tmp/evil.txt", "b"}}), {},
         "The zip file holds an entry with an unsafe name: /tmp/evil.txt."},
        {"drive letter", make_zip({{"C:/evil.txt", "b"}}), {},
         "The zip file holds an entry with an unsafe name: C:/evil.txt."},
        {"backslash parent", make_zip({{"a\\..\\..\\evil.txt", "b"}}), {},
         "The zip file holds an entry with an unsafe name: a\\..\\..\\evil.txt."},
        {"link", make_zip({{"fonts", "/etc", true}}), {}, "The zip file holds a link, which is not allowed: fonts."},
        // libzip reads the NUL as a blank, which would make "fonts/a b" of it.
        {"NUL in a name", patch_names(make_zip({{"fonts/aQb", "x"}}), "fonts/aQb", std::string("fonts/a\0b", 9)), {},
         "The zip file holds an entry with an unsafe name: fonts/a\\0b."},
        {"same name twice", make_zip({{"a.txt", "1"}, {"./a.txt", "2"}}), {},
         "The zip file holds two entries named a.txt."},
        {"a file used as a folder", make_zip({{"a", "1"}, {"a/b", "2"}}), {}, "The zip file holds two entries named a."},
        {"too many entries", make_zip({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}}), {3, max_unpacked_bytes},
         "The zip file has more than 3 entries."},
        {"huge declared size", declare_size(make_zip({{"a", "x"}, {"b", "y"}}), 0xFFFFFFF0u), {},
         "The zip file would unpack to more than 4294967296 bytes."},
        {"lying size", declare_size(make_zip({{"bomb", zeros}}), 10), {},
         "The zip entry bomb is larger than it declares."},
        {"shorter than declared", declare_size(make_zip({{"short", "hello"}}), 100), {},
         "The zip entry short is damaged."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        TempFolder tmp;
        // Stays "ok" when neither step refuses, so an accepted archive fails the comparison below.
        std::string got = "ok";
        if (auto reader = ZipReader::open(r.zip, r.limits); !reader) got = reader.error().message;
        else if (auto unpacked = reader->unpack_to(tmp / "out"); !unpacked) got = unpacked.error().message;
        EXPECT_EQ(got, r.want);
        // Holds for late refusals too: the folder may not remain even when the fault shows only
        // while an entry is being unpacked.
        EXPECT_FALSE(fs::exists(tmp / "out"));
    }
}

// With the real caps a lying entry is stopped at its declared size, not at the archive's budget.
TEST(ZipReader, ALyingEntryIsStoppedAtItsDeclaredSize) {
    const std::string zeros(1'000'000, '\0');
    const Bytes zip = declare_size(make_zip({{"bomb", zeros}}), 1000);   // outlives the reader
    auto reader = ZipReader::open(zip);
    // Opening succeeds because 1000 bytes is well within the limits; the lie comes out only when
    // the data is unpacked.
    ASSERT_TRUE(reader);
    auto bytes = reader->read(0);
    ASSERT_FALSE(bytes);
    EXPECT_EQ(bytes.error().message, "The zip entry bomb is larger than it declares.");
}

}  // namespace
}  // namespace tarnwick::transfer
