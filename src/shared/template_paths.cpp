/*
 * Turns template ids into file paths and folder entries back into ids. The path builders append
 * the id as given, so an id from elsewhere has to pass is_valid_id before it reaches them;
 * list_template_ids applies that check itself to each entry name. Nothing is kept between calls.
 */
#include "shared/template_paths.hpp"

#include <algorithm>

#include "shared/files.hpp"
#include "shared/text.hpp"

namespace tarnwick::templates {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_id_bytes = 80;

// Neither "." nor "/" is accepted, so an id can't name a place outside the templates folder or
// bring an extension of its own.
bool is_id_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

bool equals_ascii_nocase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

// The id an entry name stands for, or "" when the entry is not a template of that kind.
std::string id_of_entry(std::string_view name, bool sealed) {
    // The last dot splits the name: "a.b.zip" gives the stem "a.b", which is_valid_id refuses for
    // its dot, and ".zip" gives an empty stem, refused as well.
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view stem = name.substr(0, dot), extension = name.substr(dot + 1);
    const bool kind_ok = sealed ? extension == "bin" : equals_ascii_nocase(extension, "zip");
    if (!kind_ok || !text::is_valid_utf8(stem) || !is_valid_id(stem)) return {};
    return std::string(stem);
}

}  // namespace

fs::path template_folder_in(const fs::path& data_folder) { return data_folder / "templates"; }

bool is_valid_id(std::string_view id) {
    return !id.empty() && id.size() <= max_id_bytes && std::all_of(id.begin(), id.end(), is_id_char);
}

fs::path plain_template_path(const fs::path& data_folder, std::string_view id) {
    return template_folder_in(data_folder) / (std::string(id) + ".zip");
}

fs::path sealed_template_path(const fs::path& data_folder, std::string_view id) {
    return template_folder_in(data_folder) / (std::string(id) + ".bin");
}

Result<std::vector<std::string>> list_template_ids(const fs::path& folder, bool sealed) {
    std::vector<std::string> ids;
    const auto entry = files::examine(folder);
    if (files::is_missing(entry)) return ids;
    if (!entry) return entry.error();
    auto listing = files::list_folder(folder);
    if (!listing) return listing.error();
    for (const files::Named& named : *listing)
        if (std::string id = id_of_entry(named.name, sealed); !id.empty()) ids.push_back(std::move(id));
    // Makes the result independent of the order of the listing; by bytes, "B" comes before "a".
    std::sort(ids.begin(), ids.end());
    return ids;
}

}  // namespace tarnwick::templates
