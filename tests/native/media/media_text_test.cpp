/*
 * Checks the functions that judge text, bytes and names for the media library: recognising image
 * types, cleaning names and tags, making ids and telling library files from others. They work on
 * values alone, so no folder or vault is set up. The tests are mainly tables whose row name is put
 * in the trace, so a failure shows which case broke. The pieces build on each other: tags are
 * cleaned and lower-cased, and a content id must pass the id check that file names rely on.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/media_id.hpp"
#include "media/media_paths.hpp"
#include "media/media_text.hpp"

namespace tarnwick::media {
namespace {

// Bytes from 0x80 up may be negative as char; converting them to uint8_t gives the original byte
// value back.
std::vector<std::uint8_t> bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

const std::string png_signature("\x89PNG\r\n\x1a\n", 8);

TEST(SniffImageType, RecognisesFromBytesOnly) {
    struct Row {
        const char* name;
        std::string bytes;
        std::string want;   // extension, "" for nothing
    };
    const std::string bom = "\xEF\xBB\xBF";
    // After the seven characters of "<?xml?>", this padding puts the svg tag at offset 4103,
    // outside the 4096 bytes that are searched.
    const std::string padding(4096, ' ');
    // WebP needs more than its 12-byte header: four bytes "RIFF", four of size and four "WEBP" are
    // refused, and one byte more is accepted. For SVG the first thing after a byte-order mark and
    // spaces must be a tag, but that tag may be another one, as with the XML declaration.
    const Row rows[] = {
        {"PNG signature", png_signature + "rest", "png"},
        {"PNG signature cut short", png_signature.substr(0, 7), ""},
        {"JPEG start", "\xFF\xD8\xFF", "jpg"},
        {"two JPEG bytes", "\xFF\xD8", ""},
        {"GIF 87a", "GIF87a", "gif"},
        {"GIF 89a", "GIF89a....", "gif"},
        {"GIF of another version", "GIF88a....", ""},
        {"WebP of 13 bytes", "RIFF\x01\x02\x03\x04WEBPV", "webp"},
        {"WebP of exactly 12 bytes", "RIFF\x01\x02\x03\x04WEBP", ""},
        {"RIFF that is not WebP", "RIFF\x01\x02\x03\x04WAVEfmt ", ""},
        {"plain SVG", "<svg xmlns='http://www.w3.org/2000/svg'/>", "svg"},
        {"SVG after byte-order mark, blank lines and XML declaration",
         bom + "\r\n\n  <?xml version=\"1.0\"?>\n<svg></svg>", "svg"},
        {"SVG tag in capitals", "<SVG></SVG>", "svg"},
        {"SVG after no-break and ideographic spaces", "\xC2\xA0\xE3\x80\x80<svg/>", "svg"},
        {"<svg beyond the first 4096 bytes", "<?xml?>" + padding + "<svg/>", ""},
        {"text before the first tag", "hello <svg/>", ""},
        {"HTML without svg", "<html><body></body></html>", ""},
        {"invalid UTF-8 before svg is only replaced", "<x \xFF\xFE><svg/>", "svg"},
        {"empty", "", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto type = sniff_image_type(bytes_of(r.bytes));
        // No match is an empty optional, shown here as "" so that one column covers both outcomes.
        EXPECT_EQ(type ? std::string(type->ext) : "", r.want);
    }
    EXPECT_EQ(sniff_image_type(bytes_of("<svg/>"))->mime, "image/svg+xml");
    EXPECT_EQ(sniff_image_type(bytes_of("\xFF\xD8\xFF"))->mime, "image/jpeg");
}

TEST(CleanMediaText, DropsControlsTrimsAndCuts) {
    struct Row {
        const char* name;
        std::string in;
        std::size_t max;
        std::string want;
    };
    // The steps run in a fixed order: controls are dropped, the ends trimmed, then the text is
    // cut. Cutting "   abcdef" to 3 before trimming would leave nothing. The limit counts
    // characters: in the row with max 2, two accented letters remain, which are four bytes.
    // \xC2\x85 and \xC2\x9F are control characters that take two bytes in UTF-8.
    const Row rows[] = {
        {"only controls and spaces", "\x01\t \x1F\x7F \xC2\x85\xC2\x9F  ", 120, ""},
        {"controls inside a word are dropped", "Lo\x07go", 120, "Logo"},
        {"Unicode spaces trimmed at both ends", "\xE2\x80\x83 Logo \xC2\xA0", 120, "Logo"},
        {"cut after n characters, not bytes", "\xC3\xA9\xC3\xA9\xC3\xA9x", 2, "\xC3\xA9\xC3\xA9"},
        {"trimmed before cutting", "   abcdef", 3, "abc"},
        {"invalid UTF-8 becomes a replacement character", "a\xFF", 120, "a\xEF\xBF\xBD"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(clean_media_text(r.in, r.max), r.want);
    }
}

TEST(LowerCase, FollowsUnicodeCaseMappings) {
    struct Row {
        const char* name;
        std::string in, want;
    };
    const Row rows[] = {
        {"ASCII", "Logo ABC", "logo abc"},
        {"Latin-1", "\xC3\x89T\xC3\x89", "\xC3\xA9t\xC3\xA9"},                  // ÉTÉ
        {"alternating Latin Extended-A", "\xC5\x81\xC5\x81", "\xC5\x82\xC5\x82"},   // Ł
        {"Greek", "\xCE\xA3\xCE\x9F\xCE\xA6", "\xCF\x83\xCE\xBF\xCF\x86"},          // ΣΟΦ
        {"Cyrillic", "\xD0\x96\xD0\x81", "\xD0\xB6\xD1\x91"},                       // ЖЁ
        {"dotted capital I becomes two characters", "\xC4\xB0", "i\xCC\x87"},
        {"Deseret beyond the basic plane", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
        {"already lower and digits stay", "\xC3\x9F 42", "\xC3\x9F 42"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(lower_case(r.in), r.want);
    }
}

TEST(CleanMediaTags, CleansLowerCasesAndDropsRepeats) {
    // The literal is split after \x01 because a following b would be read as part of the hex
    // escape. Of the six entries three remain: "logo" once, "ab" without its control character,
    // and the long tag cut from 50 to 40 characters. The number 42 is skipped, not turned into
    // text.
    const json::Json given = json::Json::array({" Logo", "logo", "", 42, "a\x01" "b", std::string(50, 'x')});
    EXPECT_EQ(clean_media_tags(given), (std::vector<std::string>{"logo", "ab", std::string(40, 'x')}));

    json::Json many = json::Json::array();
    // One more than the limit of 20: tag0 to tag19 are kept and tag20 is left out.
    for (int i = 0; i < 21; ++i) many.push_back("tag" + std::to_string(i));
    const auto kept = clean_media_tags(many);
    ASSERT_EQ(kept.size(), 20u);
    EXPECT_EQ(kept.back(), "tag19");

    // Repeats and empties do not use up places: the 20 kept are 20 distinct tags.
    json::Json repeats = json::Json::array({"a", "A", " a ", ""});
    for (int i = 0; i < 20; ++i) repeats.push_back("t" + std::to_string(i));
    EXPECT_EQ(clean_media_tags(repeats).size(), 20u);
    // "a" takes the first place and t0 to t18 the other nineteen, so t19 no longer fits. Counting
    // before repeats are removed would end the list earlier.
    EXPECT_EQ(clean_media_tags(repeats).back(), "t18");

    // Anything but an array gives no tags and no error; a single string is not taken as one tag.
    EXPECT_TRUE(clean_media_tags("logo").empty());
    EXPECT_TRUE(clean_media_tags(json::Json::object({{"0", "logo"}})).empty());
}

TEST(MediaContentId, SharedAndPrivateIdsDiffer) {
    const auto picture = bytes_of(png_signature + "pixels");
    const std::string shared = media_content_id(picture, MediaScope::shared());
    const std::string ann = media_content_id(picture, MediaScope::own("p-ann"));
    EXPECT_TRUE(is_media_id(shared));
    EXPECT_TRUE(is_media_id(ann));
    // The id depends on nothing but the bytes and the scope. The fixed values below guard the
    // formula: images are stored under their ids, so a different hash would no longer lead to
    // files already saved.
    EXPECT_EQ(shared, media_content_id(picture, MediaScope::shared())) << "the same picture twice is one image";
    EXPECT_NE(shared, ann);
    // Two people who add the same picture privately get different ids, so neither can tell from an
    // id that the other has it.
    EXPECT_NE(ann, media_content_id(picture, MediaScope::own("p-bob")));
    // Known answer: the first 32 hex digits of SHA-256("abc").
    EXPECT_EQ(media_content_id(bytes_of("abc"), MediaScope::shared()), "ba7816bf8f01cfea414140de5dae2223");
    // The private id hashes "own:<id>:" followed by the bytes: SHA-256("own:p:abc").
    EXPECT_EQ(media_content_id(bytes_of("abc"), MediaScope::own("p")),
              media_content_id(bytes_of("own:p:abc"), MediaScope::shared()));
}

TEST(IsMediaId, ExactlyThirtyTwoLowerHexDigits) {
    struct Row {
        const char* name;
        std::string text;
        bool want;
    };
    // Ids are used as file names, so the check allows no dots or slashes, and capitals are refused
    // to leave one spelling per image.
    const Row rows[] = {
        {"32 lower hex", "0123456789abcdef0123456789abcdef", true},
        {"capitals refused", "0123456789ABCDEF0123456789abcdef", false},
        {"31 digits", "0123456789abcdef0123456789abcde", false},
        {"33 digits", "0123456789abcdef0123456789abcdef0", false},
        {"a path", "../../../../../../../etc/passwd00", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_media_id(r.text), r.want);
    }
}

TEST(IsMediaFile, TellsTheLibrarysFilesApart) {
    const std::string id = "0123456789abcdef0123456789abcdef";
    std::string upper = id;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Row {
        const char* name;
        std::string path;
        bool want;
    };
    // The folder counts as well as the name: a sealed image name is accepted at the top but
    // refused under thumbs, and so is library.bin. Temporary files are refused even when they
    // begin with a valid id. After "own-" the middle part is not checked, only the .bin ending.
    const Row rows[] = {
        {"id with a picture extension", "media/" + id + ".png", true},
        {"sealed image", id + ".bin", true},
        {"the same id in capitals", upper + ".png", false},
        {"library.tmp", "media/library.tmp", false},
        {"an image's temporary file", id + ".tmp", false},
        {"plain index", "library.json", true},
        {"sealed index", "media/library.bin", true},
        {"own index", "own-0011223344556677.bin", true},
        {"own- followed by anything", "own-anything at all.bin", true},
        {"own- that is not .bin", "own-0011223344556677.json", false},
        {"thumbnail", "media/thumbs/" + id + ".thumb", false},
        {"sealed thumbnail", "thumbs/" + id + ".bin", false},
        {"library.bin under thumbs", "media/thumbs/library.bin", false},
        {"id without extension", id, true},
        {"stray file", "notes.txt", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(is_media_file(r.path), r.want);
    }
}

}  // namespace
}  // namespace tarnwick::media
