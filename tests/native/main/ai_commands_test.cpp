// From an installed extras description to the run of the background removal.
#include <gtest/gtest.h>

#include "main/ai_commands.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::main {
namespace {

using json::Json;
using testing::TempFolder;
using testing::write_text;

// The cases expect a Linux build: a runtime listed only under "windows" counts as no runtime at
// all.
TEST(AiMaskCommand, OnlyADescriptionWithModelAndRuntimeCountsAsInstalled) {
    const char* full = R"({"format":"tarnwick-extras","background":{"model":"m.onnx","native":{"linux":"r.so"}}})";
    struct Case {
        const char* name;
        const char* text;   // extras.json, or nullptr for none
        bool installed;
    };
    const Case cases[] = {
        {"no extras.json", nullptr, false},
        {"not JSON", "{", false},
        {"another format", R"({"format":"other","background":{"model":"m.onnx","native":{"linux":"r.so"}}})", false},
        {"no background", R"({"format":"tarnwick-extras"})", false},
        {"a runtime for Windows only",
         R"({"format":"tarnwick-extras","background":{"model":"m.onnx","native":{"windows":"r.dll"}}})", false},
        {"an empty model name", R"({"format":"tarnwick-extras","background":{"model":"","native":{"linux":"r.so"}}})",
         false},
        {"model and runtime", full, true},
    };
    // Each case gets a new folder, so no extras.json from an earlier case can answer for it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        if (c.text) write_text(folder / "extras.json", c.text);
        auto background = installed_background(folder.path());
        // An ASSERT, because the optional is dereferenced below and must hold a value by then.
        ASSERT_EQ(background.has_value(), c.installed);
        if (c.installed) {
            // What comes back is the "background" object alone, without the "format" around it.
            EXPECT_EQ(*background, Json::parse(full)["background"]);
        }
    }
}

// Each field falls back by itself: {"memoryMb":-5} gives 6500 and leaves the size at 1024. Zero, a
// fraction and a number written as text also give the default; "8192" in quotes is not converted.
TEST(AiMaskCommand, JobTakesSizeAndMemoryWithTheirDefaults) {
    struct Case {
        const char* background;
        std::uint64_t size, memory_mb;
    };
    const Case cases[] = {
        {"{}", 1024, 6500},
        {R"({"size":320,"memoryMb":8192})", 320, 8192},
        {R"({"size":-1,"memoryMb":0})", 1024, 6500},
        {R"({"memoryMb":-5})", 1024, 6500},
        {R"({"memoryMb":1.5})", 1024, 6500},
        {R"({"memoryMb":"8192"})", 1024, 6500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.background);
        const Json background = Json::parse(c.background);
        const ai::MaskJob job = mask_job_from_extras("/x/extras", background, "/x/tarnwick");
        EXPECT_EQ(job.size, c.size);
        EXPECT_EQ(job.memory_mb, c.memory_mb);
        // The description is passed on as it was read: for {"size":-1} the job's size is 1024,
        // while its spec still says -1.
        EXPECT_EQ(job.spec, background);
        EXPECT_EQ(job.extras_folder, "/x/extras");
        EXPECT_EQ(job.executable, "/x/tarnwick");
    }
}

}  // namespace
}  // namespace tarnwick::main
