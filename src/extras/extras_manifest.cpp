/*
 * Turns the bytes of extras.json into a manifest, the settings of the background model and the
 * status answer. The bytes pass through parse_extras_manifest, and the manifest counts only when
 * its check is ok; ai_spec_of then takes the model out of it for both installed_ai_spec and
 * extras_status_answer. Optional settings of the wrong type fall back to defaults, while a picture
 * size of 0 or one too large is an error. No state is kept between calls, so the functions that
 * take a folder read the file anew.
 */
#include "extras/extras_manifest.hpp"

#include "extras/extras_folder.hpp"
#include "shared/files.hpp"

namespace tarnwick::extras {

namespace {

// Whole numbers count in their integer form only: 1024.0, -1 and "1024" are not 1024.
std::optional<std::uint64_t> whole_number(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    if (found == object.end()) return std::nullopt;
    if (found->is_number_unsigned()) return found->get<std::uint64_t>();
    // The parser stores non-negative integers as unsigned, so this branch serves values built in
    // code from signed integers; the sign test keeps -1 from turning into a huge unsigned number.
    if (found->is_number_integer() && found->get<std::int64_t>() >= 0)
        return static_cast<std::uint64_t>(found->get<std::int64_t>());
    return std::nullopt;
}

std::string text_of(const Json& object, std::string_view key) { return json::json_get_str(object, key); }

// All or nothing: [0.5, "x", 0.5] gives the whole fallback, never a mix of given and default
// numbers. Integers such as 1 are accepted and become doubles.
std::array<double, 3> three_numbers(const Json& object, std::string_view key, std::array<double, 3> fallback) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_array() || found->size() != 3) return fallback;
    std::array<double, 3> out{};
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(*found)[i].is_number()) return fallback;
        out[i] = (*found)[i].get<double>();
    }
    return out;
}

// A need of 0 is treated like a missing one, so 0, -5 and "8000" all give 6500.
std::uint64_t memory_need_mb(const Json& background) {
    if (!background.is_object()) return default_ai_memory_mb;
    const auto mb = whole_number(background, "memoryMb");
    return mb && *mb > 0 ? *mb : default_ai_memory_mb;
}

// Items that are not texts are skipped and the order of the rest is kept: ["a", 3, "b"] gives "a",
// "b".
std::vector<std::string> texts_of(const Json& object, std::string_view key) {
    std::vector<std::string> out;
    for (const Json& item : json::json_get_arr(object, key))
        if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

Json not_installed(const std::filesystem::path& folder) {
    return Json{{"dir", folder.string()}, {"installed", false}};
}

}  // namespace

Result<AiSpec> read_ai_spec(const Json& background) {
    AiSpec spec;
    if (!background.is_object()) return spec;
    spec.raw = background;
    spec.label = text_of(background, "label");
    // A missing or mistyped size keeps the default 1024, so only an explicit 0 reaches the refusal
    // below.
    if (const auto size = whole_number(background, "size")) spec.size = *size;
    if (spec.size == 0) return fail(std::string(msg::ai_size_zero));
    std::uint64_t pixels = 0, bytes = 0;
    // Both products are checked, because size * size may fit where four times that does not:
    // 2147483648 squared is 2^62, and times 4 it is 2^64, one more than 64 bits hold. The largest
    // size accepted is 2147483647. AiSpec::picture_bytes repeats this multiplication unchecked and
    // relies on this test.
    if (__builtin_mul_overflow(spec.size, spec.size, &pixels) || __builtin_mul_overflow(pixels, 4, &bytes))
        return fail(std::string(msg::ai_size_too_large));
    spec.memory_mb = memory_need_mb(background);
    const auto native = background.find("native");
    if (native != background.end() && native->is_object()) {
        spec.native_windows = text_of(*native, "windows");
        spec.native_linux = text_of(*native, native_key);
    }
    spec.model = text_of(background, "model");
    spec.mean = three_numbers(background, "mean", spec.mean);
    spec.std = three_numbers(background, "std", spec.std);
    spec.input = text_of(background, "input");
    spec.output = text_of(background, "output");
    // Looked up directly rather than with text_of, so that a missing or mistyped activation keeps
    // "sigmoid"; a text that is present replaces it, even an empty one.
    if (const auto activation = background.find("activation");
        activation != background.end() && activation->is_string())
        spec.activation = activation->get<std::string>();
    return spec;
}

bool ai_spec_has_runtime(const Json& background) {
    if (!background.is_object()) return false;
    const auto native = background.find("native");
    if (native == background.end() || !native->is_object()) return false;
    // Only the key of this system counts: a package that names just a "windows" library has no
    // runtime here.
    return !text_of(*native, native_key).empty() && !text_of(background, "model").empty();
}

ManifestCheck parse_extras_manifest(std::span<const std::uint8_t> text, ExtrasManifest& out) {
    // With exceptions switched off, bad JSON comes back as a discarded value, which must be tested
    // before anything is read from it.
    Json raw = Json::parse(text.begin(), text.end(), nullptr, false);
    if (raw.is_discarded()) return ManifestCheck::not_json;
    if (text_of(raw, "format") != extras_format) return ManifestCheck::not_from_tarnwick;
    out.name = text_of(raw, "name");
    if (const auto background = raw.find("background"); background != raw.end() && background->is_object())
        out.background = *background;
    out.samples = texts_of(raw, "samples");
    out.templates = texts_of(raw, "templates");
    // Moved last, since the fields above are read from raw; background is a copy and stays valid
    // after the move.
    out.raw = std::move(raw);
    return ManifestCheck::ok;
}

Result<ExtrasManifest> read_extras_manifest(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / manifest_name;
    const auto bytes = files::read_all(path);
    if (!bytes) return bytes.error();
    ExtrasManifest manifest;
    switch (parse_extras_manifest(*bytes, manifest)) {
        case ManifestCheck::ok: return manifest;
        case ManifestCheck::not_json: return fail(std::string(msg::manifest_not_valid));
        case ManifestCheck::not_from_tarnwick: return fail(std::string(msg::not_from_tarnwick));
    }
    // The switch returns for all three enumerators; this line only gives the function a result on
    // the path the compiler still sees after it.
    return fail(std::string(msg::manifest_not_valid));
}

namespace {

// The status of the package whose extras.json read as `check` (`manifest` filled when ok).
Json status_of(const std::filesystem::path& folder, ManifestCheck check, const ExtrasManifest& manifest) {
    switch (check) {
        case ManifestCheck::ok: return Json{{"dir", folder.string()}, {"installed", true}, {"manifest", manifest.raw}};
        case ManifestCheck::not_json: return not_installed(folder);
        case ManifestCheck::not_from_tarnwick: {
            Json status = not_installed(folder);
            status["error"] = msg::not_from_tarnwick;
            return status;
        }
    }
    return not_installed(folder);
}

Result<std::optional<AiSpec>> ai_spec_of(const ExtrasManifest& manifest) {
    // The runtime is tested before the settings are read, so a model that cannot run here is
    // simply absent, even with a size of 0. Only a runnable model with refused settings produces
    // an error.
    if (!manifest.background || !ai_spec_has_runtime(*manifest.background)) return std::optional<AiSpec>();
    auto spec = read_ai_spec(*manifest.background);
    if (!spec) return spec.error();
    return std::optional<AiSpec>(std::move(*spec));
}

}  // namespace

Json read_extras_status(const std::filesystem::path& folder) {
    const auto bytes = files::read_all(folder / manifest_name);
    if (!bytes.ok()) return not_installed(folder);
    ExtrasManifest manifest;
    const ManifestCheck check = parse_extras_manifest(*bytes, manifest);
    return status_of(folder, check, manifest);
}

Result<std::optional<AiSpec>> installed_ai_spec(const std::filesystem::path& folder) {
    auto manifest = read_extras_manifest(folder);
    // Whatever stopped the manifest from being read, the answer is an empty optional and not an
    // error; callers see an error only from the settings.
    if (!manifest) return std::optional<AiSpec>();
    return ai_spec_of(*manifest);
}

Json extras_status_answer(const std::filesystem::path& folder, MemoryMb memory) {
    // extras.json is read once: an install replacing it meanwhile cannot make the status describe
    // one package and the model another.
    const auto bytes = files::read_all(folder / manifest_name);
    ExtrasManifest manifest;
    // An unreadable file is given the not_json check, which keeps the model lookup below from
    // using the empty manifest.
    const ManifestCheck check = bytes.ok() ? parse_extras_manifest(*bytes, manifest) : ManifestCheck::not_json;
    Json status = bytes.ok() ? status_of(folder, check, manifest) : not_installed(folder);
    std::optional<AiSpec> spec;
    if (check == ManifestCheck::ok)
        if (auto found = ai_spec_of(manifest)) spec = std::move(*found);
    status["ai"] = spec.has_value();
    if (spec) {
        const std::uint64_t need = spec->memory_mb;
        // The total decides, not the free memory: with a need of 6500, a total of 8000 is enough
        // even when 500 is free, and a total of 4096 is not. A total of 0 means unknown and
        // passes.
        status["aiMemory"] = Json{{"enough", memory.total == 0 || memory.total >= need},
                                  {"freeMb", memory.free},
                                  {"needMb", need},
                                  {"totalMb", memory.total}};
    }
    return status;
}

}  // namespace tarnwick::extras
