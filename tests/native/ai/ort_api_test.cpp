// Our declaration of the runtime's function table, checked against the real library: each entry
// the worker uses is called and must behave as the entry at that position does.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "ai/ort_api.hpp"
#include "ai_fixture.hpp"

namespace tarnwick::testing {
namespace {

namespace ort = ai::ort;

// Loads the runtime through the same steps for each test: library, base, function table,
// environment. The helpers below turn each returned status into text, so a test compares with ""
// for success.
class OrtTable : public ::testing::Test {
protected:
    void SetUp() override {
        // The same copy the in-process worker test loads: one runtime per process.
        handle_ = dlopen((shared_extras().path() / "runtime/libonnxruntime.so.1").c_str(), RTLD_NOW | RTLD_LOCAL);
        // These steps use ASSERT because each pointer is needed by the next one; a fatal failure
        // here also keeps the test body from running.
        ASSERT_NE(handle_, nullptr) << dlerror();
        auto get_base = reinterpret_cast<ort::GetApiBase>(dlsym(handle_, ort::api_base_symbol));
        ASSERT_NE(get_base, nullptr);
        base_ = get_base();
        const void* table = base_->get_api(ort::api_version);
        ASSERT_NE(table, nullptr);
        // The table object can only be built once the runtime has handed out its pointer, which is
        // why api_ is an optional.
        api_.emplace(table);
        append_cpu_ = reinterpret_cast<ort::AppendCpuProvider>(dlsym(handle_, ort::append_cpu_provider_symbol));
        ASSERT_NE(append_cpu_, nullptr);
        ASSERT_EQ(api_->create_env_with_logger(discard, nullptr, ort::logging_level_fatal, "default", &env_), nullptr);
    }
    void TearDown() override {
        // gtest calls TearDown even after SetUp failed. env_ is set by the last step there, so the
        // test for null also covers the case where api_ is still empty.
        if (env_) api_->release_env(env_);
    }

    // The message of a failed call (the status is released); "" for success.
    std::string message(ort::Status* s) {
        // The C interface reports success as a null status, so there is nothing to read or
        // release.
        if (!s) return {};
        // The text belongs to the status, so it is copied into the string before the status is
        // released.
        std::string text = api_->error_message(s);
        api_->release_status(s);
        return text;
    }

    // Options as the worker builds them, with `threads` intra-op threads.
    ort::SessionOptions* options(int threads) {
        ort::SessionOptions* o = nullptr;
        // EXPECT is used here because gtest's ASSERT macros return without a value and so do not
        // compile in a function that returns a pointer. The caller must release the options.
        EXPECT_EQ(message(api_->create_session_options(&o)), "");
        EXPECT_EQ(message(append_cpu_(o, 1)), "");
        EXPECT_EQ(message(api_->disable_mem_pattern(o)), "");
        EXPECT_EQ(message(api_->set_intra_op_threads(o, threads)), "");
        EXPECT_EQ(message(api_->set_graph_optimization_level(o, ort::graph_optimization_all)), "");
        return o;
    }

    static int thread_count() {
        int n = 0;
        // Linux keeps one entry in this folder for each thread of the process, so counting entries
        // counts threads, those not started by the test included.
        for ([[maybe_unused]] auto& e : fs::directory_iterator("/proc/self/task")) ++n;
        return n;
    }

    static void discard(void*, int, const char*, const char*, const char*, const char*) {}

    void* handle_ = nullptr;
    const ort::ApiBase* base_ = nullptr;
    std::optional<ort::Api> api_;
    ort::AppendCpuProvider append_cpu_ = nullptr;
    ort::Env* env_ = nullptr;
    TempFolder folder_;
};

TEST_F(OrtTable, StatusEntries) {
    EXPECT_EQ(std::string(base_->get_version_string()), "1.29.0");
    ort::Status* s = api_->create_status(ort::error_invalid_argument, "probe text");
    ASSERT_NE(s, nullptr);
    // The code must be read before the message, since message() releases the status.
    EXPECT_EQ(api_->error_code(s), ort::error_invalid_argument);
    EXPECT_EQ(message(s), "probe text");
}

TEST_F(OrtTable, SessionOptionEntries) {
    ort::SessionOptions* o = options(1);
    // Only the optimisation-level entry checks its value: a level that does not exist fails.
    EXPECT_NE(message(api_->set_graph_optimization_level(o, 7)), "");
    // The configuration entry takes effect: a model that must be in the runtime's own format
    // refuses an ONNX file.
    const fs::path model = folder_ / "red.onnx";
    write_text(model, onnx::red_channel_model(2));
    EXPECT_EQ(message(api_->add_session_config_entry(o, "session.load_model_format", "ORT")), "");
    ort::Session* session = nullptr;
    // The file is a valid ONNX model, so the failure can only come from the entry set above. Had
    // that entry been ignored, the session would load.
    EXPECT_NE(message(api_->create_session(env_, model.c_str(), o, &session)), "");
    EXPECT_EQ(session, nullptr);
    api_->release_session_options(o);
}

TEST_F(OrtTable, IntraOpThreadsStartThatManyThreads) {
    const fs::path model = folder_ / "red.onnx";
    write_text(model, onnx::red_channel_model(2));
    auto added_threads = [&](int threads) {
        ort::SessionOptions* o = options(threads);
        // Counted after the options exist and before the session does, so the difference holds
        // only what creating the session started.
        const int before = thread_count();
        ort::Session* session = nullptr;
        EXPECT_EQ(message(api_->create_session(env_, model.c_str(), o, &session)), "");
        // The session must still be alive here, because its threads end when it is released.
        const int after = thread_count();
        api_->release_session(session);
        api_->release_session_options(o);
        return after - before;
    };
    // Comparing two sessions cancels whatever does not depend on the setting, such as the calling
    // thread doing one share of the work: (5 - 1) - (2 - 1) = 3.
    EXPECT_EQ(added_threads(5) - added_threads(2), 3);
}

TEST_F(OrtTable, SessionRunAndTensorEntries) {
    const fs::path model = folder_ / "two.onnx";
    // Two outputs that copy different channels make a mixed-up index or name visible in the
    // result.
    write_text(model, onnx::channel_model(2, {{"first", 0}, {"second", 1}}));
    ort::SessionOptions* o = options(1);
    ort::Session* session = nullptr;
    ASSERT_EQ(message(api_->create_session(env_, model.c_str(), o, &session)), "");

    std::size_t inputs = 0, outputs = 0;
    EXPECT_EQ(message(api_->input_count(session, &inputs)), "");
    EXPECT_EQ(message(api_->output_count(session, &outputs)), "");
    EXPECT_EQ(inputs, 1u);
    EXPECT_EQ(outputs, 2u);
    ort::Allocator* allocator = nullptr;
    ASSERT_EQ(message(api_->default_allocator(&allocator)), "");
    char* name = nullptr;
    ASSERT_EQ(message(api_->input_name(session, 0, allocator, &name)), "");
    EXPECT_EQ(std::string(name), "image");
    // The runtime allocated the name with this allocator, so it must be freed through the same
    // one, and only after the comparison has read it.
    EXPECT_EQ(message(api_->allocator_free(allocator, name)), "");
    ASSERT_EQ(message(api_->output_name(session, 1, allocator, &name)), "");
    EXPECT_EQ(std::string(name), "second");
    EXPECT_EQ(message(api_->allocator_free(allocator, name)), "");

    ort::MemoryInfo* info = nullptr;
    ASSERT_EQ(message(api_->create_cpu_memory_info(ort::allocator_device, ort::mem_type_default, &info)), "");
    std::vector<float> data(12);
    // Counting up gives each plane its own values: red 0 to 3, green 4 to 7, blue 8 to 11.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<float>(i);
    const std::int64_t shape[] = {1, 3, 2, 2};
    ort::Value* tensor = nullptr;
    // The tensor uses the vector's memory in place, so data must outlive it and must not be
    // resized. The length is in bytes, 12 * 4 = 48, while the shape counts elements.
    ASSERT_EQ(message(api_->create_tensor_with_data(info, data.data(), data.size() * sizeof(float), shape, 4,
                                                    ort::element_type_float, &tensor)),
              "");
    const char* in_names[] = {"image"};
    const char* out_names[] = {"second"};
    const ort::Value* in[] = {tensor};
    // A null output asks the runtime to allocate the result, which the test then has to release.
    ort::Value* out = nullptr;
    ASSERT_EQ(message(api_->run(session, nullptr, in_names, in, 1, out_names, 1, &out)), "");

    int is_tensor = 0;
    EXPECT_EQ(message(api_->is_tensor(out, &is_tensor)), "");
    EXPECT_EQ(is_tensor, 1);
    ort::TensorTypeAndShapeInfo* shape_info = nullptr;
    ASSERT_EQ(message(api_->tensor_type_and_shape(out, &shape_info)), "");
    int type = 0;
    std::size_t rank = 0, count = 0;
    EXPECT_EQ(message(api_->element_type(shape_info, &type)), "");
    EXPECT_EQ(type, ort::element_type_float);
    EXPECT_EQ(message(api_->dimensions_count(shape_info, &rank)), "");
    // Fatal when wrong, because dims below has room for exactly four numbers.
    ASSERT_EQ(rank, 4u);
    std::int64_t dims[4] = {};
    EXPECT_EQ(message(api_->dimensions(shape_info, dims, 4)), "");
    EXPECT_EQ(std::vector<std::int64_t>(dims, dims + 4), (std::vector<std::int64_t>{1, 1, 2, 2}));
    EXPECT_EQ(message(api_->element_count(shape_info, &count)), "");
    EXPECT_EQ(count, 4u);
    void* values = nullptr;
    // The pointer leads into memory owned by out, so the values are compared before out is
    // released.
    ASSERT_EQ(message(api_->tensor_data(out, &values)), "");
    const float* f = static_cast<const float*>(values);
    EXPECT_EQ(std::vector<float>(f, f + 4), (std::vector<float>{4, 5, 6, 7}));   // the green plane

    api_->release_tensor_info(shape_info);
    api_->release_value(out);
    api_->release_value(tensor);
    api_->release_memory_info(info);
    api_->release_session(session);
    api_->release_session_options(o);
}

}  // namespace
}  // namespace tarnwick::testing
