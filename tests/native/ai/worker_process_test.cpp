// The worker as the application starts it: the real program with "--ai-mask", a request on
// standard input, the real ONNX Runtime and generated models. Exit codes and standard error are
// checked exactly, since the application shows that text to the user.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ai/extras_file.hpp"
#include "ai/ort_session.hpp"
#include "ai/worker.hpp"
#include "ai_fixture.hpp"

namespace tarnwick::testing {
namespace {

namespace onnx = testing::onnx;

const ExtrasFolder& extras() { return shared_extras(); }

// The four corner checks of a run that must succeed: exit 0, nothing on standard error (the
// runtime's own log included), and the expected answer.
void expect_answer(const WorkerRun& run, const Bytes& want) {
    // The worker's own message is printed with a failure, as it usually names the cause better
    // than the exit code.
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, want);
}

TEST(AiWorker, RedChannelModelGivesTheWorkedNumbers) {
    // (255/255 - 0.485) / 0.229 = 2.2489, through the logistic function 0.9045, times 255 is 230.65.
    const auto model = extras().model("red4.onnx", onnx::red_channel_model(4));
    // 230.65 rounds to 231, which is 0xE7, the value expected wherever a full red channel goes
    // through the default mean, deviation and activation.
    expect_answer(run_worker(request_for(extras().path(), ExtrasFolder::spec(model, 4), picture(4, 255))),
                  mask_of(4, 4, 0xE7));
}

TEST(AiWorker, OutputsAndActivationAsTheDescriptionSays) {
    const auto red2 = extras().model("red2.onnx", onnx::red_channel_model(2));
    const auto two = extras().model("two.onnx", onnx::channel_model(2, {{"first", 0}, {"second", 1}}));
    const auto red320 = extras().model("red320.onnx", onnx::red_channel_model(320));
    // With red 0 the default mean gives (0 - 0.485) / 0.229 = -2.12, whose square root is NaN, so
    // the model itself produces the NaN.
    const auto root = extras().model("root.onnx", onnx::square_root_model(2));
    // mean = std = 1/3 maps red 0 to -1 and red 255 to 2.
    const Json third = Json::array({1.0 / 3, 1.0 / 3, 1.0 / 3});
    Bytes red_0_255_0_255 = picture(2, 0);
    // A pixel takes four bytes with red first, so indexes 4 and 12 are the red of the second and
    // fourth pixel.
    red_0_255_0_255[4] = red_0_255_0_255[12] = 255;
    Bytes raw_minus1_and_2 = mask_of(2, 2, 0);
    // The mask follows eight bytes of width and height, so the second and fourth pixel are at 8 +
    // 1 and 8 + 3.
    raw_minus1_and_2[9] = raw_minus1_and_2[11] = 255;
    Bytes big = mask_of(320, 320, 0xE7);

    struct Case {
        const char* name;
        Json spec;
        Bytes pixels;
        Bytes want;
    };
    // Red 255 and green 0 give 231 and 29, so the answer tells which of the two outputs was read.
    // With a mean of 0, red 0 stays 0, the logistic function gives 0.5, and 127.5 rounds to 128.
    const Case cases[] = {
        {"activation none keeps raw values: -1 gives 0, 2 gives 255",
         ExtrasFolder::spec(red2, 2, {{"activation", "none"}, {"mean", third}, {"std", third}}), red_0_255_0_255,
         raw_minus1_and_2},
        {"an output of 0 through the default activation gives 128",
         ExtrasFolder::spec(red2, 2, {{"mean", {0, 0, 0}}}), picture(2, 0), mask_of(2, 2, 128)},
        // green 0: (0 - 0.456) / 0.224 = -2.036, logistic 0.1155, times 255 is 29.45.
        {"two outputs: the last one by default", ExtrasFolder::spec(two, 2), picture(2, 255, 0), mask_of(2, 2, 29)},
        {"two outputs: the one the description names", ExtrasFolder::spec(two, 2, {{"output", "first"}}),
         picture(2, 255, 0), mask_of(2, 2, 0xE7)},
        {"an output name the model lacks falls back to the last", ExtrasFolder::spec(two, 2, {{"output", "nope"}}),
         picture(2, 255, 0), mask_of(2, 2, 29)},
        {"an input name the model lacks falls back to the first", ExtrasFolder::spec(red2, 2, {{"input", "nope"}}),
         picture(2, 255), mask_of(2, 2, 0xE7)},
        {"NaN from the model gives 0", ExtrasFolder::spec(root, 2, {{"activation", "none"}}), picture(2, 0),
         mask_of(2, 2, 0)},
        {"an output of 320 x 320 answers 8 + 102400 bytes", ExtrasFolder::spec(red320, 320), picture(320, 255), big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new process, so no runtime or model stays loaded from the case before.
        expect_answer(run_worker(request_for(extras().path(), c.spec, c.pixels)), c.want);
    }
}

TEST(AiWorker, EveryFailureIsOneSentenceAndExitCodeTwo) {
    const fs::path folder = extras().path();
    const auto red4 = extras().model("red4.onnx", onnx::red_channel_model(4));
    const auto red8 = extras().model("red8.onnx", onnx::red_channel_model(8));
    // The file exists under an allowed name, so it passes the name check and the runtime itself
    // has to refuse it. The fake library below does the same for the system's loader.
    const auto not_a_model = extras().model("text.onnx", "this is not a model");
    const auto not_a_library = extras().model("runtime/fake.so", "this is not a library");
    const auto integers = extras().model("int.onnx", onnx::integer_output_model(4));
    const auto scalar = extras().model("scalar.onnx", onnx::scalar_output_model(4));
    const auto no_input = extras().model("noinput.onnx", onnx::no_input_model());
    const auto no_output = extras().model("nooutput.onnx", onnx::no_output_model(4));
    const Bytes pixels = picture(4, 255);
    // Keeps folder and picture the same, so that such cases differ in their description alone.
    auto with = [&](Json spec) { return request_for(folder, spec, pixels); };
    Json no_native = ExtrasFolder::spec(red4, 4);
    no_native.erase("native");
    // Two things are wrong in this description. Only the first may be reported, which fixes the
    // order of the checks.
    Json missing_model_no_native = no_native;
    missing_model_no_native["model"] = "gone.onnx";

    struct Case {
        const char* name;
        Bytes request;
        std::string want;
        bool prefix_only = false;   // the rest is the loader's or the runtime's own text
    };
    // A size of 2^32 gives 2^64 pixels, which would wrap to 0, so it must be refused as a size and
    // not as a wrong picture. An empty description means the default size, for which 1024 * 1024 *
    // 4 bytes are expected and the 64 given are too few. The model made for 8 x 8 loads well and
    // fails only when it is run with a 4 x 4 picture.
    const Case cases[] = {
        {"empty input", {}, "No picture was given to the AI model."},
        {"header longer than the input", {200, 0, 0, 0, '{', '}'}, "No picture was given to the AI model."},
        {"picture one byte short", request_for(folder, ExtrasFolder::spec(red4, 4), Bytes(63, 255)),
         "The picture for the AI model must be 4 \u00d7 4 pixels."},
        {"picture of the default size expected", request_for(folder, Json::object(), pixels),
         "The picture for the AI model must be 1024 \u00d7 1024 pixels."},
        {"size 0", with(ExtrasFolder::spec(red4, 0)), std::string(ai::msg::unusable_size)},
        {"size whose picture overflows", with(ExtrasFolder::spec(red4, 1ull << 32)), std::string(ai::msg::unusable_size)},
        {"model path with a .. part", with(ExtrasFolder::spec("../red4.onnx", 4)),
         "extras.json names a file outside the extras folder."},
        {"model that is not text", with(ExtrasFolder::spec(red4, 4, {{"model", 5}})),
         "extras.json names a file outside the extras folder."},
        {"runtime path outside the folder",
         with(ExtrasFolder::spec(red4, 4, {{"native", {{"linux", "/usr/lib/libonnxruntime.so.1"}}}})),
         "extras.json names a file outside the extras folder."},
        {"missing model", with(ExtrasFolder::spec("gone.onnx", 4)), "gone.onnx is missing from the extras folder."},
        {"no runtime for this system", with(no_native), "The extras have no AI runtime for this system."},
        {"missing model comes before the missing runtime", with(missing_model_no_native),
         "gone.onnx is missing from the extras folder."},
        {"missing runtime", with(ExtrasFolder::spec(red4, 4, {{"native", {{"linux", "runtime/gone.so"}}}})),
         "runtime/gone.so is missing from the extras folder."},
        {"runtime that is not a library", with(ExtrasFolder::spec(red4, 4, {{"native", {{"linux", not_a_library}}}})),
         "The AI runtime could not be loaded: ", true},
        {"model that is not a model", with(ExtrasFolder::spec(not_a_model, 4)), "The AI model could not be loaded: ",
         true},
        {"model without input", with(ExtrasFolder::spec(no_input, 4)), "The AI model has no input."},
        {"model without output", with(ExtrasFolder::spec(no_output, 4)), "The AI model has no output."},
        {"model for another picture size", with(ExtrasFolder::spec(red8, 4)), "The AI model failed: ", true},
        {"output that is not float", with(ExtrasFolder::spec(integers, 4)),
         "The AI model gave an unexpected result: its output is not made of 32-bit floats."},
        {"output with too few dimensions", with(ExtrasFolder::spec(scalar, 4)),
         "The AI model gave an unexpected result."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WorkerRun run = run_worker(c.request);
        // Exit code 2 is the one after which the application shows standard error to the user, as
        // client_test.cpp checks; with any other failure code the text would be lost.
        EXPECT_EQ(run.exit_code, 2);
        // Nothing may reach standard output before the run has succeeded, so a failure leaves no
        // half answer behind.
        EXPECT_TRUE(run.out.empty());
        if (c.prefix_only) {
            EXPECT_EQ(run.err.substr(0, c.want.size()), c.want) << run.err;
            // The prefix and a full stop alone would be size + 1 characters, so a longer text
            // proves that the loader or the runtime added a reason.
            EXPECT_GT(run.err.size(), c.want.size() + 1);
            EXPECT_EQ(run.err.back(), '.');
            // The text from outside may span several lines; the user must get a single one.
            EXPECT_EQ(run.err.find('\n'), std::string::npos) << run.err;
        } else {
            EXPECT_EQ(run.err, c.want);
        }
    }
}

TEST(AiWorker, AnswerThatCannotBeWrittenExitsThree) {
    const auto model = extras().model("red4.onnx", onnx::red_channel_model(4));
    // On Linux each write to /dev/full fails as if the disk were full, so the model runs to its
    // end and only handing over the answer fails.
    const WorkerRun run =
        run_worker(request_for(extras().path(), ExtrasFolder::spec(model, 4), picture(4, 255)), "/dev/full");
    // A code of its own, with no text beside it: the application then gives its general sentence
    // for a worker that stopped early.
    EXPECT_EQ(run.exit_code, 3);
    EXPECT_EQ(run.err, "");
}

TEST(AiWorker, ThreadsForTheRuntime) {
    // 0 stands for an unknown number of processors and gives 4. Known numbers are kept up to a
    // limit of 8.
    EXPECT_EQ(ai::worker_threads(0), 4);
    EXPECT_EQ(ai::worker_threads(1), 1);
    EXPECT_EQ(ai::worker_threads(8), 8);
    EXPECT_EQ(ai::worker_threads(64), 8);
}

// In this process: the run the worker makes, and the rule that one process keeps the first
// runtime it loaded.
TEST(AiWorker, InProcessRunAndOneRuntimePerProcess) {
    const auto model = extras().model("red4.onnx", onnx::red_channel_model(4));
    // This call must come first: it loads the runtime into the test process, and the checks below
    // depend on that.
    auto answer = ai::answer_request(request_for(extras().path(), ExtrasFolder::spec(model, 4), picture(4, 255)), 2);
    ASSERT_TRUE(answer.ok()) << answer.error().message;
    EXPECT_EQ(*answer, mask_of(4, 4, 0xE7));
    EXPECT_EQ(ai::runtime_version(), "1.29.0");

    // The same path again is no change of runtime and succeeds, so a caller need not remember
    // whether it has loaded it before.
    auto again = ai::load_runtime(extras().path() / "runtime/libonnxruntime.so.1");
    EXPECT_TRUE(again.ok());
    // Another path is refused while the first runtime is loaded, and the sentence tells the user
    // what to do about it.
    auto other = ai::load_runtime(extras().path() / "runtime/other.so.1");
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error().message, "Restart Tarnwick to use the newly installed AI runtime.");
}

}  // namespace
}  // namespace tarnwick::testing

namespace tarnwick::testing {
namespace {

// A real background-removal model is never committed or downloaded; a developer who has one can
// point TARNWICK_REAL_MODEL at it (and TARNWICK_REAL_MODEL_SPEC at the JSON of its description,
// without "model" and "native") to see it run through the worker.
TEST(AiWorker, RealModelWhenADeveloperNamesOne) {
    const char* model = std::getenv("TARNWICK_REAL_MODEL");
    // An empty variable counts as unset. The test is skipped and not passed, so the report shows
    // that no real model was run.
    if (!model || !*model) GTEST_SKIP() << "set TARNWICK_REAL_MODEL to a local .onnx file to run this";
    const char* extra = std::getenv("TARNWICK_REAL_MODEL_SPEC");
    // Keys in the developer's JSON replace the ones set here, so a "size" there takes the place of
    // 1024.
    Json spec = ExtrasFolder::spec("real.onnx", 1024, extra && *extra ? Json::parse(extra) : Json::object());
    const ExtrasFolder& extras = shared_extras();
    // The model is copied and not linked, because the worker treats a link in the extras folder as
    // a missing file. A copy left under this name is overwritten.
    fs::copy_file(model, extras.path() / "real.onnx", fs::copy_options::overwrite_existing);
    // Read back from the finished description, so the picture has the size the worker will expect
    // even when the developer's JSON changed it.
    const std::uint64_t size = ai::spec_size(spec);
    const WorkerRun run = run_worker(request_for(extras.path(), spec, picture(size, 40, 160, 90)));
    ASSERT_EQ(run.exit_code, 0) << run.err;
    // Fatal when wrong, because the next lines read the first eight bytes.
    ASSERT_GE(run.out.size(), 8u);
    // The bytes are put together with the lowest first. The fourth is widened to 64 bits before
    // the shift, since in a 32-bit int a value of 128 or more would reach the sign bit.
    const std::uint64_t width = run.out[0] | run.out[1] << 8 | run.out[2] << 16 | std::uint64_t{run.out[3]} << 24;
    const std::uint64_t height = run.out[4] | run.out[5] << 8 | run.out[6] << 16 | std::uint64_t{run.out[7]} << 24;
    // The mask's values depend on the model, so only the length is compared with the width and
    // height the answer states.
    EXPECT_EQ(run.out.size(), 8 + width * height);
}

}  // namespace
}  // namespace tarnwick::testing
