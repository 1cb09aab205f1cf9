/*
 * Runs the backup helpers against throwaway data folders and checks which copies appear, under
 * which names and with which content. A case writes a source file, calls a helper, changes the
 * source and calls the helper again; the copy must still hold the first content. Failures are
 * staged through files::seam, whose fault plan stays armed across calls until it is reset.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>

#include "shared/backups.hpp"
#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::backups {
namespace {

namespace fs = std::filesystem;
using testing::read_text;
using testing::TempFolder;
using testing::write_text;

// Each layout the data folder keeps, made twice on one day: the copy holds the version from
// before the first change, and its name is exactly the one the folder has always used.
TEST(Backups, EachLayoutKeepsTheFirstVersionOfTheDay) {
    struct Row {
        const char* name;
        const char* source;   // relative to the data folder
        // One call shape for all layouts: the workspace, sealed part and media helpers fit it as
        // they are, while keep_template_copy needs a lambda to supply its id and form.
        std::function<void(const fs::path& data, const fs::path& source, std::string_view day)> keep;
        const char* day;
        // Must never be null, because the loop reads its first character to tell whether a copy is
        // expected.
        const char* copy;     // relative to the data folder; "" for no copy
    };
    const Row rows[] = {
        {"plain workspace, the whole day kept", "invoices.json", keep_workspace_copy, "2026-09-28T10:00:00-01",
         "backups/invoices-2026-09-28100000-01.json"},
        {"plain workspace, slashes dropped", "invoices.json", keep_workspace_copy, "2026/09/28",
         "backups/invoices-20260928.json"},
        {"plain workspace, letters only", "invoices.json", keep_workspace_copy, "today", ""},
        {"sealed part, the day cut to 10", "data/shared.bin", backup_once_per_day, "2026-10-03-and-more-99",
         "backups/2026-10-03/shared.bin"},
        {"sealed part, no day", "data/issuer-0123.bin", backup_once_per_day, "", ""},
        {"plain media index", "media/library.json", keep_media_index_copy, "2026-10-03T12",
         "backups/media/library-2026-10-03.json"},
        {"plain template zip, the whole day kept", "templates/tpl-a.zip",
         [](const fs::path& d, const fs::path& s, std::string_view day) {
             keep_template_copy(d, s, "tpl-a", day, TemplateForm::zip);
         },
         "2026-10-03-12345", "backups/templates/tpl-a-2026-10-03-12345.zip"},
        {"sealed template, the day cut to 10", "templates/tpl-a.bin",
         [](const fs::path& d, const fs::path& s, std::string_view day) {
             keep_template_copy(d, s, "tpl-a", day, TemplateForm::sealed);
         },
         "2026-10-03-12345", "backups/templates/tpl-a-2026-10-03.bin"},
        {"template id that could leave the folder", "templates/x.zip",
         [](const fs::path& d, const fs::path& s, std::string_view day) {
             keep_template_copy(d, s, "../x", day, TemplateForm::zip);
         },
         "2026-10-03", ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // A fresh folder for each row, so the count below sees only the copies this row made.
        TempFolder tmp;
        const fs::path data = tmp / "data", source = data / r.source;
        write_text(source, "first");
        r.keep(data, source, r.day);
        write_text(source, "second");
        // Same day, changed source: a helper that overwrote its copy would leave "second" there.
        r.keep(data, source, r.day);
        if (*r.copy) {
            EXPECT_EQ(read_text(data / r.copy), "first");
        }
        // Counting catches a copy under an unexpected name, and it is the whole check for rows
        // that expect none. The folder is tested first because the iterator throws when its folder
        // does not exist.
        std::size_t copies = 0;
        if (fs::exists(data / "backups"))
            for (const auto& entry : fs::recursive_directory_iterator(data / "backups")) copies += entry.is_regular_file();
        EXPECT_EQ(copies, *r.copy ? 1u : 0u);
    }
}

TEST(Backups, NothingIsCopiedFromAFileThatDoesNotExist) {
    TempFolder tmp;
    backup_once_per_day(tmp.path(), tmp / "data" / "shared.bin", "2026-10-03");
    keep_workspace_copy(tmp.path(), tmp / "invoices.json", "2026-10-03");
    EXPECT_FALSE(keep_deleted_image(tmp.path(), tmp / "media" / "gone.png"));
    // Not even an empty backups folder may be left behind when there was nothing to copy.
    EXPECT_FALSE(fs::exists(tmp / "backups"));
}

// A deleted image may go only when a copy of it is kept: one made now or one kept before.
TEST(Backups, ADeletedImageIsKeptOnceAndOnlyAnsweredWhenTheCopyIsThere) {
    TempFolder tmp;
    const fs::path image = tmp / "media" / "m-1.png";
    write_text(image, "picture");
    // Every counted file operation from the first one on fails with EIO, so no copy can be made
    // and the answer must be false.
    files::seam::reset({1, files::seam::Fault::fail_onward, EIO});
    EXPECT_FALSE(keep_deleted_image(tmp.path(), image));
    files::seam::reset();
    EXPECT_TRUE(keep_deleted_image(tmp.path(), image));
    // The name is now taken by an older copy. The answer is still true, yet the stored picture
    // stays the first one.
    write_text(image, "another picture of the same name");
    EXPECT_TRUE(keep_deleted_image(tmp.path(), image));
    EXPECT_EQ(read_text(tmp / "backups" / "media" / "m-1.png"), "picture");
}

}  // namespace
}  // namespace tarnwick::backups
