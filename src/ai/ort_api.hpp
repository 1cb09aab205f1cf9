// The part of ONNX Runtime's C interface the worker uses, declared here from the runtime's public
// documentation: the exported entry point, then the function table by position. The table only
// grows at its end, so the positions below hold for every runtime that answers the requested
// version. Included by ort_session.cpp alone (and the test that checks these positions against
// the real library).
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::ai::ort {

struct Status;
struct Env;
struct Session;
struct SessionOptions;
struct Value;
struct MemoryInfo;
struct TensorTypeAndShapeInfo;
struct RunOptions;

/// The runtime's allocator: a version word and three functions. We only pass it back.
struct Allocator;

/// Table version asked for; every position used below exists from this version on.
inline constexpr std::uint32_t api_version = 13;

inline constexpr char api_base_symbol[] = "OrtGetApiBase";
inline constexpr char append_cpu_provider_symbol[] = "OrtSessionOptionsAppendExecutionProvider_CPU";

inline constexpr int element_type_float = 1;
inline constexpr int logging_level_fatal = 4;
inline constexpr int graph_optimization_all = 99;
inline constexpr int allocator_device = 0;   // OrtDeviceAllocator
inline constexpr int mem_type_default = 0;   // OrtMemTypeDefault
inline constexpr int error_invalid_argument = 2;

using LoggingFunction = void (*)(void* param, int severity, const char* category, const char* log_id,
                                 const char* code_location, const char* message);

/// What OrtGetApiBase returns.
struct ApiBase {
    const void* (*get_api)(std::uint32_t version) noexcept;
    const char* (*get_version_string)() noexcept;
};
using GetApiBase = const ApiBase* (*)() noexcept;
using AppendCpuProvider = Status* (*)(SessionOptions* options, int use_arena) noexcept;

/// The function table, each entry typed at its documented position. A function returning
/// Status* returns null on success; a non-null status is owned by the caller.
class Api {
public:
    explicit Api(const void* table) : table_(static_cast<const Any*>(table)) {}

    Status* create_status(int code, const char* message) const { return at<0, Status* (*)(int, const char*)>()(code, message); }
    int error_code(const Status* s) const { return at<1, int (*)(const Status*)>()(s); }
    const char* error_message(const Status* s) const { return at<2, const char* (*)(const Status*)>()(s); }
    Status* create_env_with_logger(LoggingFunction log, void* param, int level, const char* id, Env** out) const {
        return at<4, Status* (*)(LoggingFunction, void*, int, const char*, Env**)>()(log, param, level, id, out);
    }
    Status* create_session(const Env* env, const char* model, const SessionOptions* o, Session** out) const {
        return at<7, Status* (*)(const Env*, const char*, const SessionOptions*, Session**)>()(env, model, o, out);
    }
    Status* run(Session* s, const RunOptions* r, const char* const* in_names, const Value* const* in, std::size_t in_len,
                const char* const* out_names, std::size_t out_len, Value** out) const {
        return at<9, Status* (*)(Session*, const RunOptions*, const char* const*, const Value* const*, std::size_t,
                                 const char* const*, std::size_t, Value**)>()(s, r, in_names, in, in_len, out_names,
                                                                              out_len, out);
    }
    Status* create_session_options(SessionOptions** out) const { return at<10, Status* (*)(SessionOptions**)>()(out); }
    Status* disable_mem_pattern(SessionOptions* o) const { return at<17, Status* (*)(SessionOptions*)>()(o); }
    Status* set_graph_optimization_level(SessionOptions* o, int level) const {
        return at<23, Status* (*)(SessionOptions*, int)>()(o, level);
    }
    Status* set_intra_op_threads(SessionOptions* o, int n) const { return at<24, Status* (*)(SessionOptions*, int)>()(o, n); }
    Status* input_count(const Session* s, std::size_t* out) const {
        return at<30, Status* (*)(const Session*, std::size_t*)>()(s, out);
    }
    Status* output_count(const Session* s, std::size_t* out) const {
        return at<31, Status* (*)(const Session*, std::size_t*)>()(s, out);
    }
    Status* input_name(const Session* s, std::size_t i, Allocator* a, char** out) const {
        return at<36, Status* (*)(const Session*, std::size_t, Allocator*, char**)>()(s, i, a, out);
    }
    Status* output_name(const Session* s, std::size_t i, Allocator* a, char** out) const {
        return at<37, Status* (*)(const Session*, std::size_t, Allocator*, char**)>()(s, i, a, out);
    }
    Status* create_tensor_with_data(const MemoryInfo* info, void* data, std::size_t data_bytes, const std::int64_t* shape,
                                    std::size_t shape_len, int element_type, Value** out) const {
        return at<49, Status* (*)(const MemoryInfo*, void*, std::size_t, const std::int64_t*, std::size_t, int,
                                  Value**)>()(info, data, data_bytes, shape, shape_len, element_type, out);
    }
    Status* is_tensor(const Value* v, int* out) const { return at<50, Status* (*)(const Value*, int*)>()(v, out); }
    Status* tensor_data(Value* v, void** out) const { return at<51, Status* (*)(Value*, void**)>()(v, out); }
    Status* element_type(const TensorTypeAndShapeInfo* i, int* out) const {
        return at<60, Status* (*)(const TensorTypeAndShapeInfo*, int*)>()(i, out);
    }
    Status* dimensions_count(const TensorTypeAndShapeInfo* i, std::size_t* out) const {
        return at<61, Status* (*)(const TensorTypeAndShapeInfo*, std::size_t*)>()(i, out);
    }
    Status* dimensions(const TensorTypeAndShapeInfo* i, std::int64_t* out, std::size_t len) const {
        return at<62, Status* (*)(const TensorTypeAndShapeInfo*, std::int64_t*, std::size_t)>()(i, out, len);
    }
    Status* element_count(const TensorTypeAndShapeInfo* i, std::size_t* out) const {
        return at<64, Status* (*)(const TensorTypeAndShapeInfo*, std::size_t*)>()(i, out);
    }
    Status* tensor_type_and_shape(const Value* v, TensorTypeAndShapeInfo** out) const {
        return at<65, Status* (*)(const Value*, TensorTypeAndShapeInfo**)>()(v, out);
    }
    Status* create_cpu_memory_info(int allocator_type, int mem_type, MemoryInfo** out) const {
        return at<69, Status* (*)(int, int, MemoryInfo**)>()(allocator_type, mem_type, out);
    }
    Status* allocator_free(Allocator* a, void* p) const { return at<76, Status* (*)(Allocator*, void*)>()(a, p); }
    Status* default_allocator(Allocator** out) const { return at<78, Status* (*)(Allocator**)>()(out); }
    void release_env(Env* p) const { at<92, void (*)(Env*)>()(p); }
    void release_status(Status* p) const { at<93, void (*)(Status*)>()(p); }
    void release_memory_info(MemoryInfo* p) const { at<94, void (*)(MemoryInfo*)>()(p); }
    void release_session(Session* p) const { at<95, void (*)(Session*)>()(p); }
    void release_value(Value* p) const { at<96, void (*)(Value*)>()(p); }
    void release_tensor_info(TensorTypeAndShapeInfo* p) const { at<99, void (*)(TensorTypeAndShapeInfo*)>()(p); }
    void release_session_options(SessionOptions* p) const { at<100, void (*)(SessionOptions*)>()(p); }
    Status* add_session_config_entry(SessionOptions* o, const char* key, const char* value) const {
        return at<130, Status* (*)(SessionOptions*, const char*, const char*)>()(o, key, value);
    }

private:
    // The table is a struct of function pointers; read as an array of one generic function
    // pointer type and cast back to the entry's own type before the call.
    using Any = void (*)();
    template <std::size_t Position, class Fn>
    Fn at() const {
        return reinterpret_cast<Fn>(table_[Position]);
    }
    const Any* table_;
};

}  // namespace tarnwick::ai::ort
