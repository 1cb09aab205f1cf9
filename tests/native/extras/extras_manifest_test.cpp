/*
 * Checks how the extras.json description is read, from the background model's settings up to the
 * status answer given to the page. The read_ai_spec and ai_spec_has_runtime tests pass parsed JSON
 * straight in and touch no files. The ExtrasStatus tests write an extras.json into a temporary
 * folder and compare the compact JSON text of extras_status_answer, with the memory figures passed
 * in rather than measured. The last one counts operations on the shared file seam, which must be
 * reset after the file is written.
 */
#include "extras/extras_manifest.hpp"

#include <gtest/gtest.h>

#include "shared/files.hpp"
#include "shared/temp_folder.hpp"

namespace tarnwick::extras {
namespace {

using namespace tarnwick::testing;

// Wrong values are treated in two ways: a size that is not a whole positive number falls back to
// 1024, except 0, which is an error, while memory that is zero, negative or a fraction falls back
// to 6500.
TEST(ReadAiSpec, SizesAndMemory) {
    struct Case {
        const char* name;
        const char* background;
        std::string want;   // "size/memory" or the error
    };
    // The limit comes from size x size x 4 bytes in 64 bits. 2147483647 gives
    // 18446744056529682436, just under 2^64; 2147483648 gives exactly 2^64, which would wrap to 0.
    // 4294967296 already reaches 2^64 before the factor 4, so a check on the last multiplication
    // alone would miss it.
    const Case cases[] = {
        {"no background", "null", "1024/6500"},
        {"defaults", "{}", "1024/6500"},
        {"given", R"({"size": 320, "memoryMb": 8192})", "320/8192"},
        {"a size of 0 is refused", R"({"size": 0})", "The background model of the extras has a picture size of 0."},
        {"the largest size whose picture fits 64 bits", R"({"size": 2147483647})", "2147483647/6500"},
        {"one more overflows size x size x 4", R"({"size": 2147483648})",
         "The background model of the extras asks for a picture too large to hold."},
        {"size x size alone overflows", R"({"size": 4294967296})",
         "The background model of the extras asks for a picture too large to hold."},
        {"a negative size is no size", R"({"size": -5})", "1024/6500"},
        {"a fraction is no size", R"({"size": 512.5})", "1024/6500"},
        {"a text is no size", R"({"size": "512"})", "1024/6500"},
        {"memory 0 counts as the default", R"({"memoryMb": 0})", "1024/6500"},
        {"negative memory counts as the default", R"({"memoryMb": -1})", "1024/6500"},
        {"memory as a fraction counts as the default", R"({"memoryMb": 99.5})", "1024/6500"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto spec = read_ai_spec(Json::parse(c.background));
        // Joins both numbers, or takes the error message, so one expected string per row covers
        // success and refusal.
        const std::string got = spec ? std::to_string(spec->size) + "/" + std::to_string(spec->memory_mb)
                                     : spec.error().message;
        EXPECT_EQ(got, c.want);
    }
}

// Gives most fields a value that differs from the default, so a field that is not read shows up.
// The std list is spoilt on purpose and output is left out, to show what each falls back to.
TEST(ReadAiSpec, PathsNormalisingAndNames) {
    auto spec = read_ai_spec(Json::parse(R"({"label": "Removes backgrounds.", "size": 320,
        "native": {"windows": "ort/onnxruntime.dll", "linux": "ort/libonnxruntime.so.1"}, "model": "models/bg.onnx",
        "mean": [0.5, 0.5, 0.5], "std": [0.5, "x", 0.5], "input": "img", "activation": "none"})"));
    ASSERT_TRUE(spec) << spec.error().message;
    EXPECT_EQ(spec->native_windows, "ort/onnxruntime.dll");
    // The test expects the Linux path, so native_here() has to pick by the platform the program
    // runs on.
    EXPECT_EQ(spec->native_here(), "ort/libonnxruntime.so.1");
    EXPECT_EQ(spec->model, "models/bg.onnx");
    EXPECT_EQ(spec->mean, (std::array<double, 3>{0.5, 0.5, 0.5}));
    // The two good values of 0.5 are not kept: mixing them with a default would give a
    // normalisation that nobody asked for.
    EXPECT_EQ(spec->std, (std::array<double, 3>{0.229, 0.224, 0.225})) << "a list with a text in it is refused whole";
    EXPECT_EQ(spec->input, "img");
    EXPECT_EQ(spec->output, "") << "empty: the model's last output";
    EXPECT_EQ(spec->activation, "none");
    // Four bytes per pixel: 320 x 320 x 4 = 409600.
    EXPECT_EQ(spec->picture_bytes(), 320u * 320u * 4u);
    EXPECT_EQ(spec->raw["label"], "Removes backgrounds.") << "the worker is sent the object as found";
}

// Takes the raw JSON, not a parsed spec, so it has to answer false for wrong types and for a value
// that is no object, without failing.
TEST(AiSpecHasRuntime, OnlyTheLinuxLibraryAndAModelCount) {
    struct Case {
        const char* name;
        const char* background;
        bool has;
    };
    const Case cases[] = {
        {"library and model", R"({"native": {"linux": "lib.so"}, "model": "m.onnx"})", true},
        {"a Windows library only", R"({"native": {"windows": "ort.dll"}, "model": "m.onnx"})", false},
        {"no model", R"({"native": {"linux": "lib.so"}})", false},
        {"an empty library path", R"({"native": {"linux": ""}, "model": "m.onnx"})", false},
        {"native as a text", R"({"native": "lib.so", "model": "m.onnx"})", false},
        {"the model as a number", R"({"native": {"linux": "lib.so"}, "model": 1})", false},
        {"not an object", "[]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ai_spec_has_runtime(Json::parse(c.background)), c.has);
    }
}

class ExtrasStatus : public ::testing::Test {
protected:
    // Checks dir and then removes it, as the temporary path differs from run to run; the rest can
    // then be compared as fixed text. The default memory is more than the models in these tests
    // need.
    std::string status(MemoryMb memory = {16000, 9000}) {
        Json answer = extras_status_answer(folder, memory);
        EXPECT_EQ(answer["dir"], folder.string());
        answer.erase("dir");
        return json::dump_compact(answer);
    }
    TempFolder tmp;
    std::filesystem::path folder = tmp / "extras";
};

// Walks one folder through its states in order, each write replacing the extras.json before it.
// The comparisons are of whole texts with the keys in alphabetical order, so an extra key in the
// answer fails as well as a missing one.
TEST_F(ExtrasStatus, WhatThePageLearns) {
    EXPECT_EQ(status(), R"({"ai":false,"installed":false})") << "no folder";
    write_text(folder / "extras.json", "{not json");
    EXPECT_EQ(status(), R"({"ai":false,"installed":false})") << "not JSON says nothing more";
    write_text(folder / "extras.json", R"({"format": "someone-else", "name": "X"})");
    EXPECT_EQ(status(), R"({"ai":false,"error":"extras.json is not from Tarnwick.","installed":false})");
    write_text(folder / "extras.json", R"({"format": "tarnwick-extras", "name": "Samples", "samples": ["a.png"]})");
    EXPECT_EQ(status(), R"({"ai":false,"installed":true,"manifest":{"format":"tarnwick-extras","name":"Samples","samples":["a.png"]}})")
        << "a package without a model";
    // Looks at ai alone: the package counts as having a model only if that model can run on this
    // system.
    write_text(folder / "extras.json", R"({"format": "tarnwick-extras", "background": {"native": {"windows": "o.dll"}, "model": "m.onnx"}})");
    EXPECT_EQ(Json::parse(status())["ai"], false) << "the model cannot run here without the Linux library";
}

// Whether memory is enough depends on the total, not on what is free: 8192 in total with 10 free
// is enough for a need of 8192, while 4096 is not. A total of 0 means unknown and must not be
// reported as too little.
TEST_F(ExtrasStatus, MemoryOfTheModel) {
    write_text(folder / "extras.json", R"({"format": "tarnwick-extras",
        "background": {"native": {"linux": "lib.so"}, "model": "m.onnx", "memoryMb": 8192}})");
    struct Case {
        const char* name;
        MemoryMb memory;
        const char* want;
    };
    const Case cases[] = {
        {"enough", {16000, 9000}, R"({"enough":true,"freeMb":9000,"needMb":8192,"totalMb":16000})"},
        {"just enough in total, whatever is free", {8192, 10}, R"({"enough":true,"freeMb":10,"needMb":8192,"totalMb":8192})"},
        {"too little", {4096, 3000}, R"({"enough":false,"freeMb":3000,"needMb":8192,"totalMb":4096})"},
        {"unknown total", {0, 0}, R"({"enough":true,"freeMb":0,"needMb":8192,"totalMb":0})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // status() returns text without dir, so it is parsed again to reach the single keys.
        const Json answer = Json::parse(status(c.memory));
        EXPECT_EQ(answer["ai"], true);
        EXPECT_EQ(json::dump_compact(answer["aiMemory"]), c.want);
    }
}

// The status and its model come from one reading of extras.json: an install replacing the file
// between two reads could otherwise describe one package with another's model.
TEST_F(ExtrasStatus, ReadsExtrasJsonOnce) {
    write_text(folder / "extras.json", R"({"format": "tarnwick-extras", "background": {"native": {"linux": "lib.so"}, "model": "m.onnx"}})");
    // Must come after write_text, so that only the operations of the status call are counted.
    files::seam::reset();
    const Json answer = extras_status_answer(folder, {16000, 9000});
    // Exactly one file operation for the whole answer, so neither a second read nor a separate
    // existence check through the seam can slip in.
    EXPECT_EQ(files::seam::count(), 1u);
    EXPECT_EQ(answer["ai"], true);
    EXPECT_EQ(answer["installed"], true);
}

}  // namespace
}  // namespace tarnwick::extras
