/*
 * Turns one request frame into one mask frame by running a model over the picture.
 * `answer_request` drives it in order: take the frame apart, check the pixel count, find the model
 * and the runtime library in the extras folder, load the runtime, open the session, run it and
 * frame the result. The first step that fails ends the run with its error. The helpers read the
 * description through `member`, so an absent entry looks like a null to them and falls back to a
 * default where there is one.
 */
#include <algorithm>
#include <filesystem>
#include <optional>

#include "ai/extras_file.hpp"
#include "ai/ort_session.hpp"
#include "ai/request.hpp"
#include "ai/worker.hpp"

namespace tarnwick::ai {

namespace fs = std::filesystem;

namespace {

constexpr std::array<double, 3> default_mean{0.485, 0.456, 0.406};
constexpr std::array<double, 3> default_std{0.229, 0.224, 0.225};

const Json& member(const Json& object, const char* key) {
    // Static, so a miss can still return a reference; looking up a key in this null gives the null
    // again, which lets calls be nested.
    static const Json none;
    if (!object.is_object()) return none;
    auto it = object.find(key);
    return it == object.end() ? none : *it;
}

// The runtime library's name for this system, when the description has one.
std::optional<std::string> runtime_name(const Json& spec) {
    const Json& name = member(member(spec, "native"), runtime_key);
    if (!name.is_string()) return std::nullopt;
    return name.get<std::string>();
}

// The name the description asks for when the model has it, else the model's `fallback`.
std::optional<std::string> pick_name(const Json& wanted, const std::vector<std::string>& names, bool last) {
    if (names.empty()) return std::nullopt;
    if (wanted.is_string() && std::find(names.begin(), names.end(), wanted.get<std::string>()) != names.end())
        return wanted.get<std::string>();
    return last ? names.back() : names.front();
}

// Planar input: every red value, then every green, then every blue, each normalised with its
// channel's mean and standard deviation. The alpha byte is not used.
std::vector<float> input_planes(std::span<const std::uint8_t> rgba, std::uint64_t pixels, const Json& spec) {
    const auto mean = read_ai_triple(member(spec, "mean"), default_mean);
    const auto std_dev = read_ai_triple(member(spec, "std"), default_std);
    // A byte has only 256 values, so the division is done once for each value and channel, not for
    // each pixel; with the defaults, red 255 becomes (1 - 0.485) / 0.229, about 2.249.
    std::array<std::array<float, 256>, 3> table;
    for (std::size_t c = 0; c < 3; ++c)
        for (int b = 0; b < 256; ++b) table[c][b] = static_cast<float>((b / 255.0 - mean[c]) / std_dev[c]);
    std::vector<float> out(3 * pixels);
    // For a 2 x 2 picture, the blue of pixel 3 is read from rgba[14] and goes to out[2 * 4 + 3],
    // which is out[11].
    for (std::uint64_t i = 0; i < pixels; ++i)
        for (std::size_t c = 0; c < 3; ++c) out[c * pixels + i] = table[c][rgba[4 * i + c]];
    return out;
}

bool uses_sigmoid(const Json& spec) {
    const Json& activation = member(spec, "activation");
    // Sigmoid is the default: a missing or non-string activation means yes, and any other text
    // turns it off.
    return !activation.is_string() || activation.get<std::string>() == "sigmoid";
}

// The mask frame of the model's output: its last two dimensions are height and width.
Result<Bytes> answer_of(const FloatTensor& output, const Json& spec) {
    const std::size_t rank = output.dims.size();
    if (rank < 2) return fail(std::string(msg::unexpected_result));
    const std::int64_t h = output.dims[rank - 2];
    const std::int64_t w = output.dims[rank - 1];
    std::uint64_t count = 0;
    // The signs are tested before the casts, since -1 would become a huge unsigned number.
    // `mask_answer` reads `count` values unchecked and relies on this test.
    if (h < 0 || w < 0 || __builtin_mul_overflow(static_cast<std::uint64_t>(h), static_cast<std::uint64_t>(w), &count) ||
        output.values.size() < count)
        return fail(std::string(msg::unexpected_result));
    return mask_answer(output.values, static_cast<std::uint64_t>(h), static_cast<std::uint64_t>(w), uses_sigmoid(spec));
}

}  // namespace

int worker_threads(unsigned logical_processors) {
    if (logical_processors == 0) return 4;
    return static_cast<int>(std::min(logical_processors, 8u));
}

Result<Bytes> answer_request(std::span<const std::uint8_t> bytes, int threads) {
    auto request = parse_request(bytes);
    if (!request) return request.error();
    const fs::path extras = json::json_get_str(request->header, "extras");
    const Json& spec = member(request->header, "spec");

    const std::uint64_t size = spec_size(spec);
    const auto expected = picture_bytes(size);
    if (!expected) return fail(std::string(msg::unusable_size));
    // `input_planes` reads four bytes for each pixel without a bounds check, so the exact length
    // has to hold before it runs.
    if (request->pixels.size() != *expected) return fail(wrong_picture_size(size));

    auto model = resolve_extras_file(extras, json::json_get_str(spec, "model"));
    if (!model) return model.error();
    auto library_name = runtime_name(spec);
    if (!library_name) return fail(std::string(msg::no_runtime_for_system));
    auto library = resolve_extras_file(extras, *library_name);
    if (!library) return library.error();
    if (auto loaded = load_runtime(*library); !loaded) return loaded.error();

    auto session = ModelSession::open(*model, threads);
    if (!session) return session.error();
    // `picture_bytes` has already shown that size * size fits 64 bits.
    std::vector<float> input = input_planes(request->pixels, size * size, spec);
    auto input_name = pick_name(member(spec, "input"), session->input_names(), false);
    if (!input_name) return fail(std::string(msg::model_has_no_input));
    auto output_name = pick_name(member(spec, "output"), session->output_names(), true);
    if (!output_name) return fail(std::string(msg::model_has_no_output));

    const auto side = static_cast<std::int64_t>(size);
    auto output = session->run(*input_name, input, {1, 3, side, side}, *output_name);
    if (!output) return output.error();
    return answer_of(*output, spec);
}

}  // namespace tarnwick::ai
