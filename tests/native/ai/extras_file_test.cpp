#include <gtest/gtest.h>

#include "ai/extras_file.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::ai {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;
using testing::write_text;

// The worker's names go through the same rule as the page's requests for extras files: every
// hostile form is refused before anything is opened, and a link anywhere on the way is no file.
TEST(AiExtrasFile, NamesStayInsideTheFolder) {
    TempFolder folder;
    write_text(folder / "model.onnx", "m");
    write_text(folder / "runtime/lib.so", "l");
    fs::create_directory(folder / "sub");
    fs::create_symlink(folder / "model.onnx", folder / "link.onnx");
    fs::create_directory_symlink(folder.path().parent_path(), folder / "up");
    write_text(folder.path().parent_path() / "outside.onnx", "o");

    struct Case {
        std::string name;
        std::string_view want;   // the path below the folder, or the error
        bool ok;
    };
    const std::string outside(msg::outside_extras);
    const Case cases[] = {
        {"model.onnx", "model.onnx", true},
        {"runtime/lib.so", "runtime/lib.so", true},
        {"runtime\\lib.so", "runtime/lib.so", true},
        {"runtime//lib.so", outside, false},
        {"runtime/", outside, false},
        {"", outside, false},
        {"../outside.onnx", outside, false},
        {"runtime/../model.onnx", outside, false},
        {"./model.onnx", outside, false},
        {"/etc/passwd", outside, false},
        {"\\model.onnx", outside, false},
        {"runtime\\..\\..\\outside.onnx", outside, false},
        {"C:/model.onnx", outside, false},
        {std::string("model.onnx\0.txt", 15), outside, false},
        {"model\n.onnx", outside, false},
        {"gone.onnx", "gone.onnx is missing from the extras folder.", false},
        {"sub", "sub is missing from the extras folder.", false},
        {"link.onnx", "link.onnx is missing from the extras folder.", false},
        {"up/outside.onnx", "up/outside.onnx is missing from the extras folder.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = resolve_extras_file(folder.path(), c.name);
        ASSERT_EQ(r.ok(), c.ok);
        if (c.ok)
            EXPECT_EQ(*r, folder.path() / c.want);
        else
            EXPECT_EQ(r.error().message, c.want);
    }
}

}  // namespace
}  // namespace tarnwick::ai
