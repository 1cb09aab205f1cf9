/*
 * Maps records, ids and scopes to paths in the "media" folder and tells from a path whether it is
 * a media file. Sealed files end in ".bin" whatever they contain. The names built here and the
 * patterns in `is_media_file` have to change together.
 */
#include "media/media_paths.hpp"

#include <string>

#include "media/media_id.hpp"
#include "media/media_text.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::media {

namespace fs = std::filesystem;

namespace {
constexpr std::size_t own_index_hash_chars = 16;
}

fs::path media_folder(const fs::path& data_folder) { return data_folder / "media"; }

// Id and extension are checked before they become part of a file name, so a record with "../x" as
// its id gets no path.
std::optional<fs::path> media_item_path(const fs::path& data_folder, const json::Json& record, bool sealed) {
    const std::string id = json::json_get_str(record, "id");
    if (!is_media_id(id)) return std::nullopt;
    if (sealed) return media_folder(data_folder) / (id + ".bin");
    const std::string ext = json::json_get_str(record, "ext");
    if (!is_image_ext(ext)) return std::nullopt;
    return media_folder(data_folder) / (id + "." + ext);
}

fs::path media_thumb_path(const fs::path& data_folder, std::string_view id, bool sealed) {
    return media_folder(data_folder) / "thumbs" / (std::string(id) + (sealed ? ".bin" : ".thumb"));
}

fs::path media_plain_index_path(const fs::path& data_folder) { return media_folder(data_folder) / "library.json"; }

fs::path media_sealed_index_path(const fs::path& data_folder, const MediaScope& scope) {
    if (scope.is_shared()) return media_folder(data_folder) / "library.bin";
    // The hash gives a name of fixed length in plain hex digits, whatever characters the person id
    // contains.
    const std::string hash = vault::sha256_hex(std::string_view(*scope.person)).substr(0, own_index_hash_chars);
    return media_folder(data_folder) / ("own-" + hash + ".bin");
}

bool is_media_file(const fs::path& path) {
    const std::string name = path.filename().string();
    if (name.ends_with(".tmp")) return false;
    // Needed before the id check, which a sealed thumbnail, named by its image's id plus ".bin",
    // would pass.
    for (const fs::path& part : path.parent_path())
        if (part == "thumbs") return false;
    if (name == "library.bin" || name == "library.json") return true;
    if (name.starts_with("own-") && name.ends_with(".bin")) return true;
    // Only the part before the first dot counts, so 32 hex characters followed by ".png" or ".bin"
    // pass; without a dot the whole name is tested.
    return is_media_id(std::string_view(name).substr(0, name.find('.')));
}

}  // namespace tarnwick::media
