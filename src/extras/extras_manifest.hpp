// extras.json, the description of an extras package, and what the page and the background
// removal read from it: `ExtrasManifest`, its background-model settings `AiSpec`, and the status
// answer the page keeps.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shared/json.hpp"
#include "shared/memory.hpp"
#include "shared/result.hpp"

namespace tarnwick::extras {

using json::Json;

inline constexpr std::string_view extras_format = "tarnwick-extras";
/// The key of the runtime library for this system in "background" "native" (beside "windows").
inline constexpr std::string_view native_key = "linux";

inline constexpr std::uint64_t default_ai_size = 1024;
inline constexpr std::uint64_t default_ai_memory_mb = 6500;

namespace msg {
inline constexpr std::string_view not_from_tarnwick = "extras.json is not from Tarnwick.";
inline constexpr std::string_view manifest_not_valid = "extras.json is not valid.";
inline constexpr std::string_view ai_size_zero = "The background model of the extras has a picture size of 0.";
inline constexpr std::string_view ai_size_too_large = "The background model of the extras asks for a picture too large to hold.";
}

/// The "background" object: the model that removes picture backgrounds. Texts that are missing
/// read as "".
struct AiSpec {
    std::string label;                // "" = the page's own sentence
    std::uint64_t size = default_ai_size;   // side of the square picture, in pixels
    std::uint64_t memory_mb = default_ai_memory_mb;
    std::string native_windows;       // runtime library paths inside the extras folder
    std::string native_linux;
    std::string model;                // model file path inside the extras folder
    std::array<double, 3> mean{0.485, 0.456, 0.406};
    std::array<double, 3> std{0.229, 0.224, 0.225};
    std::string input;                // "" = the model's first input
    std::string output;               // "" = the model's last output
    std::string activation = "sigmoid";
    Json raw;                         // the object as found in extras.json

    /// The runtime library of this system.
    const std::string& native_here() const { return native_linux; }
    /// size x size x 4: the bytes of one RGBA picture; checked by `read_ai_spec` to fit.
    std::uint64_t picture_bytes() const { return size * size * 4; }
};

/// The settings of a "background" object. size: a non-negative whole number, else 1024; 0 is
/// refused ("The background model of the extras has a picture size of 0."), as is a size whose
/// picture bytes (size x size x 4) do not fit 64 bits. memoryMb: a whole number above 0, else
/// 6500. mean and std: arrays of 3 numbers, else the defaults. A value that is not an object
/// gives the defaults.
Result<AiSpec> read_ai_spec(const Json& background);

/// True when background.native.linux and background.model are both non-empty texts: the model
/// can run on this system.
bool ai_spec_has_runtime(const Json& background);

/// What extras.json describes.
struct ExtrasManifest {
    Json raw;                           // extras.json as read, whole
    std::string name;                   // "" when it has none
    std::optional<Json> background;     // the "background" object when there is one
    std::vector<std::string> samples;   // texts of "samples"
    std::vector<std::string> templates; // texts of "templates"
};

enum class ManifestCheck { ok, not_json, not_from_tarnwick };

/// Reads the text of an extras.json: `ok` and the manifest when it is JSON whose "format" is
/// "tarnwick-extras".
ManifestCheck parse_extras_manifest(std::span<const std::uint8_t> text, ExtrasManifest& out);

/// The manifest of the package in `folder`: "Could not read <path>: <error>", "extras.json is
/// not valid." or "extras.json is not from Tarnwick.".
Result<ExtrasManifest> read_extras_manifest(const std::filesystem::path& folder);

/// {"installed", "dir"} and, installed, "manifest" (extras.json whole); for JSON of another
/// format "error": "extras.json is not from Tarnwick.". A file that cannot be read or is not JSON
/// is simply not installed.
Json read_extras_status(const std::filesystem::path& folder);

/// The background model of the package in `folder` when it can run on this system: extras.json
/// read by `read_extras_manifest`, a "background" object that `ai_spec_has_runtime`, settings
/// `read_ai_spec` accepts. Nothing when the package is missing, unreadable, not from Tarnwick or
/// without such a model; the error of `read_ai_spec` when it refuses the settings. The status
/// answer and the background-removal command both ask this, so they never disagree.
Result<std::optional<AiSpec>> installed_ai_spec(const std::filesystem::path& folder);

/// `read_extras_status` with "ai" (`installed_ai_spec` found a model) and, when ai, "aiMemory"
/// {"needMb", "totalMb", "freeMb", "enough"}; enough when the total is at least the need or
/// could not be read (0).
Json extras_status_answer(const std::filesystem::path& folder, MemoryMb memory);

}  // namespace tarnwick::extras
