// The one file that talks to ONNX Runtime. The library is loaded with dlopen from the path the
// extras package names and stays loaded until the process ends; environments, options, sessions
// and values are released as soon as a run is done with them.
#include "ai/ort_session.hpp"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "ai/ort_api.hpp"

namespace tarnwick::ai {

namespace fs = std::filesystem;

namespace {

// The one runtime of the process. load_runtime fills it only after its checks have passed, so a
// non-null handle means that api is set too.
struct Runtime {
    void* handle = nullptr;
    fs::path path;
    std::optional<ort::Api> api;
    ort::AppendCpuProvider append_cpu = nullptr;
    std::string version;
};

std::mutex runtime_mutex;
Runtime runtime;   // guarded by runtime_mutex until loaded, read-only afterwards

// The runtime's own log would reach standard error, which the parent shows to the user.
void discard_log(void*, int, const char*, const char*, const char*, const char*) {}

// Owns one runtime object and releases it with the matching table entry.
template <class T, void (ort::Api::*Release)(T*) const>
class Owned {
public:
    // Keeps a pointer to the table, not a copy, so the Api must outlive this object. The one
    // inside runtime does, as it is not replaced once loaded.
    explicit Owned(const ort::Api& api) : api_(&api) {}
    // The source is left null, so the object is released once, by its last owner.
    Owned(Owned&& other) noexcept : api_(other.api_), p_(std::exchange(other.p_, nullptr)) {}
    Owned& operator=(Owned&&) = delete;
    ~Owned() {
        if (p_) (api_->*Release)(p_);
    }
    T* get() const { return p_; }
    // The slot a create call writes its result into. Use it only while nothing is held: a second
    // result would overwrite the first without releasing it.
    T** out() { return &p_; }

private:
    const ort::Api* api_;
    T* p_ = nullptr;
};

using OwnedEnv = Owned<ort::Env, &ort::Api::release_env>;
using OwnedOptions = Owned<ort::SessionOptions, &ort::Api::release_session_options>;
using OwnedSession = Owned<ort::Session, &ort::Api::release_session>;
using OwnedValue = Owned<ort::Value, &ort::Api::release_value>;
using OwnedMemoryInfo = Owned<ort::MemoryInfo, &ort::Api::release_memory_info>;
using OwnedTensorInfo = Owned<ort::TensorTypeAndShapeInfo, &ort::Api::release_tensor_info>;

// The status's message, after which the status is released; "" for success (null).
std::string take_message(const ort::Api& api, ort::Status* status) {
    if (!status) return {};
    // The text belongs to the status, so it is copied before the release.
    std::string message = api.error_message(status);
    api.release_status(status);
    if (message.empty()) message = "unknown error";
    return message;
}

// Turns a runtime call into a single test: null gives nothing, any other status becomes an error.
// The status is released on the way, so the caller must not touch it again.
std::optional<Error> failed(const ort::Api& api, ort::Status* status, std::string_view prefix = {}) {
    if (!status) return std::nullopt;
    return fail(sentence_with(prefix, take_message(api, status)));
}

// dlopen searches the library path for a name without a slash; the runtime must come from the
// extras folder only.
fs::path with_folder(const fs::path& library) {
    if (library.is_absolute()) return library;
    // A bare "lib.so" becomes "./lib.so", which dlopen looks up from the working directory instead
    // of its search path.
    return fs::path(".") / library;
}

// The names the session reports, through `read` (input or output names).
template <class CountFn, class NameFn>
Result<std::vector<std::string>> read_names(const ort::Api& api, const ort::Session* session, CountFn count,
                                            NameFn name) {
    // This is the runtime's shared default allocator; it is borrowed and must not be released.
    ort::Allocator* allocator = nullptr;
    if (auto e = failed(api, api.default_allocator(&allocator))) return *e;
    std::size_t n = 0;
    if (auto e = failed(api, (api.*count)(session, &n))) return *e;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) {
        char* text = nullptr;
        if (auto e = failed(api, (api.*name)(session, i, allocator, &text))) return *e;
        // The name is copied first, because its buffer goes back to the allocator that made it. A
        // failure to free does not fail the read, but its status still has to be released.
        names.emplace_back(text);
        (void)take_message(api, api.allocator_free(allocator, text));
    }
    return names;
}

}  // namespace

// White space is only remembered, and written as one space when another character follows. So
// "Failed: " with "bad\n  model\n" gives "Failed: bad model.": the line break and blanks become
// one space and the last break disappears.
std::string sentence_with(std::string_view prefix, std::string_view reason) {
    // One line: the runtime's messages run over several, and the user sees this as one sentence.
    std::string out(prefix);
    bool space = false;
    for (char c : reason) {
        const bool is_space = c == ' ' || c == '\n' || c == '\r' || c == '\t';
        if (is_space) {
            space = true;
            continue;
        }
        // Nothing is added at the very start or after a prefix that already ends in a space.
        if (space && !out.empty() && out.back() != ' ') out += ' ';
        space = false;
        out += c;
    }
    // A reason that ends in a full stop gets no second one; an empty prefix with an empty reason
    // gives just ".".
    if (out.empty() || out.back() != '.') out += '.';
    return out;
}

// Loads the library once per process. A failed attempt leaves runtime untouched, so a later call
// may try again; after a success only the same path is accepted. The lock is held throughout, so
// two threads cannot both load.
Result<void> load_runtime(const fs::path& library) {
    std::lock_guard lock(runtime_mutex);
    if (runtime.handle) {
        // The paths are compared as written, without looking at the disk: "./rt.so" and "rt.so"
        // count as different.
        if (runtime.path == library) return {};
        return fail(std::string(msg::runtime_from_other_path));
    }
    // Clears any older error, so the text read after a failed dlopen belongs to this call.
    dlerror();
    // RTLD_NOW resolves the library's undefined functions here, so a missing one is reported as a
    // load error and not in the middle of a run. RTLD_LOCAL keeps its symbols out of the lookups
    // of libraries loaded later.
    void* handle = dlopen(with_folder(library).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return fail(sentence_with(msg::runtime_not_loaded, why ? why : "unknown error"));
    }
    auto get_base = reinterpret_cast<ort::GetApiBase>(dlsym(handle, ort::api_base_symbol));
    const ort::ApiBase* base = get_base ? get_base() : nullptr;
    if (!base) {
        dlclose(handle);
        return fail(sentence_with(msg::runtime_not_loaded, "the library is not ONNX Runtime"));
    }
    // The runtime answers null for a table version it does not know, which is how an older library
    // is recognised.
    const void* table = base->get_api(ort::api_version);
    if (!table) {
        dlclose(handle);
        return fail(sentence_with(msg::runtime_not_loaded, "this ONNX Runtime is too old (1.13 or newer is needed)"));
    }
    runtime.handle = handle;
    runtime.path = library;
    // The table lives inside the library, so it stays valid only because the handle is not closed
    // from here on.
    runtime.api.emplace(table);
    runtime.append_cpu = reinterpret_cast<ort::AppendCpuProvider>(dlsym(handle, ort::append_cpu_provider_symbol));
    const char* version = base->get_version_string();
    runtime.version = version ? version : "";
    return {};
}

std::string runtime_version() {
    std::lock_guard lock(runtime_mutex);
    return runtime.version;
}

// What one open model holds. The owners start empty, so open can return at any step and whatever
// was created up to then is released.
struct ModelSession::impl {
    explicit impl(const ort::Api& a) : api(a), env(a), options(a), session(a) {}
    const ort::Api& api;
    OwnedEnv env;
    OwnedOptions options;
    OwnedSession session;   // released first: members go in reverse order
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
};

ModelSession::ModelSession(std::unique_ptr<impl> p) : impl_(std::move(p)) {}
ModelSession::ModelSession(ModelSession&&) noexcept = default;
ModelSession& ModelSession::operator=(ModelSession&&) noexcept = default;
// Defined here because unique_ptr needs the complete impl to destroy it.
ModelSession::~ModelSession() = default;

// Builds the environment, then the options, then the session, each needing the ones before it, and
// reads the input and output names last. A failure at any step returns that step's error.
Result<ModelSession> ModelSession::open(const fs::path& model, int threads) {
    const ort::Api* api_ptr = nullptr;
    ort::AppendCpuProvider append_cpu = nullptr;
    {
        // The lock covers only this look-up. The table does not change once loaded, so the pointer
        // can be used after the lock is gone.
        std::lock_guard lock(runtime_mutex);
        // load_runtime must have succeeded before this point, since each call below goes through
        // its table.
        if (!runtime.api) broken_invariant("the AI runtime is used before it was loaded");
        api_ptr = &*runtime.api;
        append_cpu = runtime.append_cpu;
    }
    const ort::Api& api = *api_ptr;
    auto p = std::make_unique<impl>(api);
    if (auto e = failed(api, api.create_env_with_logger(discard_log, nullptr, ort::logging_level_fatal, "default",
                                                        p->env.out()),
                        msg::runtime_not_started))
        return *e;

    // Points at the owner's slot, so *options is null until the next call fills it, and the owner
    // releases the options on every return.
    ort::SessionOptions** options = p->options.out();
    if (auto e = failed(api, api.create_session_options(options))) return *e;
    // The CPU provider is also the runtime's fallback; a build without the exported entry
    // still runs on the CPU.
    if (append_cpu)
        if (auto e = failed(api, append_cpu(*options, 1))) return *e;
    if (auto e = failed(api, api.disable_mem_pattern(*options))) return *e;
    if (auto e = failed(api, api.set_intra_op_threads(*options, threads))) return *e;
    if (auto e = failed(api, api.set_graph_optimization_level(*options, ort::graph_optimization_all))) return *e;
    // The key is a negative switch: "0" leaves the prepacking of weights on.
    if (auto e = failed(api, api.add_session_config_entry(*options, "session.disable_prepacking", "0"))) return *e;

    if (auto e = failed(api, api.create_session(p->env.get(), model.c_str(), *options, p->session.out()),
                        msg::model_not_loaded))
        return *e;
    auto inputs = read_names(api, p->session.get(), &ort::Api::input_count, &ort::Api::input_name);
    if (!inputs) return inputs.error();
    auto outputs = read_names(api, p->session.get(), &ort::Api::output_count, &ort::Api::output_name);
    if (!outputs) return outputs.error();
    p->inputs = std::move(*inputs);
    p->outputs = std::move(*outputs);
    return ModelSession(std::move(p));
}

const std::vector<std::string>& ModelSession::input_names() const { return impl_->inputs; }
const std::vector<std::string>& ModelSession::output_names() const { return impl_->outputs; }

// Runs the model once with one named input and one named output, then copies the result out. The
// temporary runtime objects are released on every return, while the session stays open for further
// runs.
Result<FloatTensor> ModelSession::run(const std::string& input, std::vector<float>& data,
                                      const std::array<std::int64_t, 4>& shape, const std::string& output) {
    const ort::Api& api = impl_->api;
    OwnedMemoryInfo info(api);
    if (auto e = failed(api, api.create_cpu_memory_info(ort::allocator_device, ort::mem_type_default, info.out())))
        return *e;
    OwnedValue tensor(api);
    // The tensor refers to the caller's floats without copying them, so data must not be resized
    // or freed before the run ends. The size is in bytes: a shape of {1, 3, 4, 4} needs 48 floats,
    // or 192 bytes.
    if (auto e = failed(api, api.create_tensor_with_data(info.get(), data.data(), data.size() * sizeof(float),
                                                         shape.data(), shape.size(), ort::element_type_float,
                                                         tensor.out())))
        return *e;

    const char* input_names[] = {input.c_str()};
    const char* output_names[] = {output.c_str()};
    const ort::Value* inputs[] = {tensor.get()};
    // Its null slot tells the runtime to allocate the output itself; this owner then releases it.
    OwnedValue result(api);
    if (auto e = failed(api, api.run(impl_->session.get(), nullptr, input_names, inputs, 1, output_names, 1,
                                     result.out()),
                        msg::model_failed))
        return *e;

    int is_tensor = 0;
    if (auto e = failed(api, api.is_tensor(result.get(), &is_tensor), msg::unexpected_result_because)) return *e;
    if (!is_tensor) return fail(sentence_with(msg::unexpected_result_because, "its output is not a tensor"));
    OwnedTensorInfo shape_info(api);
    if (auto e = failed(api, api.tensor_type_and_shape(result.get(), shape_info.out()), msg::unexpected_result_because))
        return *e;
    int type = 0;
    std::size_t rank = 0;
    std::size_t count = 0;
    if (auto e = failed(api, api.element_type(shape_info.get(), &type), msg::unexpected_result_because)) return *e;
    // This must come before the values are read, as the cast to float below would misread any
    // other element type.
    if (type != ort::element_type_float)
        return fail(sentence_with(msg::unexpected_result_because, "its output is not made of 32-bit floats"));
    FloatTensor out;
    if (auto e = failed(api, api.dimensions_count(shape_info.get(), &rank), msg::unexpected_result_because)) return *e;
    // The rank has to be known first: the next call writes that many entries into dims. A scalar
    // has rank 0 and leaves dims empty, though it still holds one value.
    out.dims.resize(rank);
    if (auto e = failed(api, api.dimensions(shape_info.get(), out.dims.data(), rank), msg::unexpected_result_because))
        return *e;
    if (auto e = failed(api, api.element_count(shape_info.get(), &count), msg::unexpected_result_because)) return *e;
    void* values = nullptr;
    if (auto e = failed(api, api.tensor_data(result.get(), &values), msg::unexpected_result_because)) return *e;
    // The values belong to result and go away with it on return, so they are copied. A tensor with
    // no elements leaves out.values empty and is not an error here.
    if (count > 0 && values) {
        const float* first = static_cast<const float*>(values);
        out.values.assign(first, first + count);
    }
    return out;
}

}  // namespace tarnwick::ai
