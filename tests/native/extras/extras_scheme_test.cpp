/*
 * Checks how a request path becomes an answer with status, headers and body from the extras
 * folder, and that nothing outside that folder is ever handed out. Smaller tests cover the steps
 * on their own: which relative paths are accepted, which folder is used and which content type an
 * extension gets. The ExtrasScheme fixture then builds a real folder with links leading out of it
 * and sends encoded paths through serve_extras_file_in. The read failure test uses the shared file
 * seam, counting a good request first to learn which operation to fail.
 */
#include "extras/extras_scheme.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "extras/extras_folder.hpp"
#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::extras {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

// Built from the full range of bytes, so a zero byte in the body does not cut the text short.
std::string body_text(const SchemeAnswer& a) { return std::string(a.body.begin(), a.body.end()); }

// Returns the first value whose name matches exactly, capitals included. A missing header gives
// "(none)", which cannot be mistaken for a header that is present but empty.
std::string header(const SchemeAnswer& a, std::string_view name) {
    for (const auto& [key, value] : a.headers)
        if (key == name) return value;
    return "(none)";
}

// A path is plain when every part between separators is a real name: no empty part, no "." or
// "..", no drive and no control characters such as NUL or a line break. Backslashes count as
// separators, so samples\..\..\secret.txt is refused just like its form with slashes.
TEST(PlainRelativePath, Cases) {
    struct Case {
        const char* name;
        // A std::string rather than a C string, because the NUL row needs its length given:
        // "a.png", the NUL and ".txt" make 10 bytes. Without the length it would end at a.png and
        // count as plain.
        std::string path;
        bool plain;
    };
    const Case cases[] = {
        {"a name", "extras.json", true},
        {"nested", "samples/a.png", true},
        {"nested with a backslash", "samples\\a.png", true},
        {"empty", "", false},
        {"parent", "../secret.txt", false},
        {"parent inside", "samples/../extras.json", false},
        {"parent through backslashes", "samples\\..\\..\\secret.txt", false},
        {"dot part", "./extras.json", false},
        {"absolute", "/etc/passwd", false},
        {"absolute through a backslash", "\\etc\\passwd", false},
        {"drive", "C:/x.png", false},
        {"trailing separator names a folder", "samples/", false},
        {"doubled separator", "samples//a.png", false},
        {"NUL inside", std::string("a.png\0.txt", 10), false},
        {"line break inside", "a\nb.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_plain_relative_path(c.path), c.plain);
    }
}

// Moves through three states in order: nothing installed, a folder beside the program without
// extras.json, and then a real package there. Only the last one changes which folder is read.
TEST(ExtrasFolder, BesideTheProgramOnlyWhenItHoldsExtrasJson) {
    TempFolder tmp;
    const InstallPlaces places{tmp / "app", tmp / "default"};
    EXPECT_EQ(extras_folder_in(places), tmp / "default" / "extras") << "nothing installed anywhere";
    // Has a sub-folder but no extras.json, so an existence check on the folder alone would give
    // the wrong answer.
    std::filesystem::create_directories(tmp / "app" / "extras" / "samples");
    EXPECT_EQ(extras_folder_in(places), tmp / "default" / "extras") << "a folder without extras.json is no package";
    write_text(tmp / "app" / "extras" / "extras.json", "{}");
    EXPECT_EQ(extras_folder_in(places), tmp / "app" / "extras");
    // Reading and installing may point to different folders: at this moment the package is read
    // from beside the program, yet an install would still go to the default folder.
    EXPECT_EQ(extras_install_target(places), tmp / "default" / "extras") << "installs always go to the default folder";
}

// The extension is compared without regard to case and taken from the last part of the path only:
// in v1.2/notes the dot belongs to the folder. Types that are not listed, .html and .css among
// them, go out as plain bytes.
TEST(ContentType, ByExtension) {
    struct Case {
        const char* path;
        const char* type;
    };
    const Case cases[] = {
        {"a.png", "image/png"},        {"a.PNG", "image/png"},
        {"a.jpg", "image/jpeg"},       {"a.JpEg", "image/jpeg"},
        {"a.gif", "image/gif"},        {"a.webp", "image/webp"},
        {"a.svg", "image/svg+xml"},    {"extras.json", "application/json"},
        {"a.js", "text/javascript"},   {"a.mjs", "text/javascript"},
        {"a.wasm", "application/wasm"}, {"t.zip", "application/zip"},
        {"a.txt", "text/plain; charset=utf-8"}, {"README.md", "text/plain; charset=utf-8"},
        {"a.html", "application/octet-stream"}, {"a.css", "application/octet-stream"},
        {"model.onnx", "application/octet-stream"}, {"LICENSE", "application/octet-stream"},
        {"trailing.", "application/octet-stream"}, {"v1.2/notes", "application/octet-stream"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(extras_content_type(c.path), c.type);
    }
}

class ExtrasScheme : public ::testing::Test {
protected:
    // Puts secret.txt one level above the folder and two links inside that reach it: a link to the
    // file, and a link named up to the whole parent folder. Their request paths are plain, so
    // checking the text of the path cannot stop them; where the file really lies has to be checked
    // too.
    ExtrasScheme() {
        write_text(folder / "extras.json", R"({"format":"tarnwick-extras"})");
        write_text(folder / "samples" / "Logo.PNG", "\x89PNG logo");
        write_text(folder / "docs" / "read me.md", "# Extras");
        write_text(folder / "model.onnx", "onnx");
        write_text(tmp / "secret.txt", "secret");
        std::filesystem::create_symlink(tmp / "secret.txt", folder / "samples" / "escape.png");
        std::filesystem::create_directory_symlink(tmp.path(), folder / "up");
    }
    // Clears a fault that a test may have left armed, so it cannot reach the next one.
    ~ExtrasScheme() override { seam::reset(); }

    TempFolder tmp;
    std::filesystem::path folder = tmp / "extras";
};

// Refused paths, folders and missing files get the same 404 and the same text, so the answer does
// not tell whether something exists outside the folder.
TEST_F(ExtrasScheme, AnswersFilesAndRefusesEverythingElse) {
    struct Row {
        const char* name;
        const char* path;
        int status;
        const char* type;
        const char* body;
    };
    // The check has to follow the decoding: /%2E%2E%2Fsecret.txt contains no dots as sent, but
    // becomes ../secret.txt. In the same way %00 becomes a NUL, which would otherwise cut
    // model.onnx%00.png down to the existing model.onnx.
    const Row rows[] = {
        {"the description", "/extras.json", 200, "application/json", R"({"format":"tarnwick-extras"})"},
        {"an extension in capitals", "/samples/Logo.PNG", 200, "image/png", "\x89PNG logo"},
        {"the page encodes the whole path", "/samples%2FLogo.PNG", 200, "image/png", "\x89PNG logo"},
        {"a backslash separates too", "/samples%5CLogo.PNG", 200, "image/png", "\x89PNG logo"},
        {"an escaped space", "/docs/read%20me.md", 200, "text/plain; charset=utf-8", "# Extras"},
        {"every leading slash is dropped", "///extras.json", 200, "application/json", R"({"format":"tarnwick-extras"})"},
        {"no known extension", "/model.onnx", 200, "application/octet-stream", "onnx"},
        {"encoded dots", "/%2e%2e/secret.txt", 404, "text/plain", "Not in the extras."},
        {"encoded dots and slash in capitals", "/%2E%2E%2Fsecret.txt", 404, "text/plain", "Not in the extras."},
        {"dots inside", "/samples/%2e%2e/extras.json", 404, "text/plain", "Not in the extras."},
        {"dots through backslashes", "/samples%5C..%5C..%5Csecret.txt", 404, "text/plain", "Not in the extras."},
        {"absolute after decoding", "/%2Fetc%2Fpasswd", 404, "text/plain", "Not in the extras."},
        {"a drive", "/C:%5Csecret.txt", 404, "text/plain", "Not in the extras."},
        {"the folder itself", "/", 404, "text/plain", "Not in the extras."},
        {"an empty path", "", 404, "text/plain", "Not in the extras."},
        {"a sub-folder", "/samples", 404, "text/plain", "Not in the extras."},
        {"a sub-folder with a slash", "/samples/", 404, "text/plain", "Not in the extras."},
        {"a missing file", "/samples/none.png", 404, "text/plain", "Not in the extras."},
        {"a link to a file outside", "/samples/escape.png", 404, "text/plain", "Not in the extras."},
        {"a path through a linked folder", "/up/secret.txt", 404, "text/plain", "Not in the extras."},
        {"a NUL cutting the name short", "/model.onnx%00.png", 404, "text/plain", "Not in the extras."},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        const SchemeAnswer a = serve_extras_file_in(folder, r.path);
        EXPECT_EQ(a.status, r.status);
        EXPECT_EQ(header(a, "Content-Type"), r.type);
        // Expected on refusals as well as on files, so the page can read the status of a failed
        // request from another origin.
        EXPECT_EQ(header(a, "Access-Control-Allow-Origin"), "*");
        EXPECT_EQ(header(a, "Cache-Control"), "no-cache");
        EXPECT_EQ(body_text(a), r.body);
    }
}

// The folder default is never created here, so a missing extras folder must give the ordinary 404
// and not an error of its own.
TEST_F(ExtrasScheme, NothingInstalledAnswers404) {
    const SchemeAnswer a = serve_extras_file_in(tmp / "default" / "extras", "/extras.json");
    EXPECT_EQ(a.status, 404);
    EXPECT_EQ(body_text(a), "Not in the extras.");
}

// Root reads a file of mode 000 anyway, so the read is also failed through the file seam.
TEST_F(ExtrasScheme, AFileThatCannotBeReadAnswers500) {
    std::filesystem::permissions(folder / "model.onnx", std::filesystem::perms::none);
    if (::geteuid() != 0) {
        const SchemeAnswer a = serve_extras_file_in(folder, "/model.onnx");
        EXPECT_EQ(a.status, 500);
        EXPECT_EQ(body_text(a), "Could not read the file.");
    }
    // The file is made readable again, because the good request below must succeed before its
    // operations can be counted.
    std::filesystem::permissions(folder / "model.onnx", std::filesystem::perms::owner_read);
    seam::reset();
    ASSERT_EQ(serve_extras_file_in(folder, "/model.onnx").status, 200);
    // After one good request the count equals the number of its last operation, which is the read
    // of the contents. Were an operation added after the read, this number would point at the
    // wrong one.
    const std::uint64_t read_is_last = seam::count();
    // Failing just that operation lets the file be found first, so the answer must be 500 for a
    // file that exists but cannot be read, not the 404 of a missing one.
    seam::reset({read_is_last, seam::Fault::fail_once, EACCES});
    const SchemeAnswer a = serve_extras_file_in(folder, "/model.onnx");
    EXPECT_EQ(a.status, 500);
    EXPECT_EQ(header(a, "Content-Type"), "text/plain");
    EXPECT_EQ(header(a, "Access-Control-Allow-Origin"), "*");
    EXPECT_EQ(body_text(a), "Could not read the file.");
}

}  // namespace
}  // namespace tarnwick::extras
