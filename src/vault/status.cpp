/*
 * Builds the pre-sign-in summary from vault.json with no password or key, and finds a person's
 * name through that same summary. Nothing is cached, so every name lookup reads the folder again.
 */
#include "vault/status.hpp"

#include "shared/files.hpp"
#include "vault/folder_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::vault {

namespace {

constexpr int default_lock_minutes = 15;

// Null stands for a missing key and for an entry that is no object, so both fields exist in every
// summary entry; person_name_by_id relies on that when it indexes const entries.
Json field_or_null(const Json& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

}  // namespace

Json vault_status_summary(const std::filesystem::path& folder) {
    if (!vault_exists(folder)) return Json{{"protected", false}};
    auto vault = load_vault(folder);
    if (!vault) return Json{{"error", vault.error().message}, {"protected", true}};
    Json people = Json::array();
    for (const Json& person : json::json_get_arr(*vault, "people"))
        people.push_back(Json{{"id", field_or_null(person, "id")}, {"name", field_or_null(person, "name")}});
    // A failed look, like a folder of that name, counts as no leftover.
    const auto leftover = files::examine(folder / "invoices.json");
    return Json{{"lockMinutes", vault->contains("lockMinutes") ? (*vault)["lockMinutes"] : Json(default_lock_minutes)},
                {"people", std::move(people)},
                {"plainLeftovers", leftover && leftover->is_file},
                {"protected", true}};
}

std::string person_name_by_id(const std::filesystem::path& folder, std::string_view id) {
    const Json summary = vault_status_summary(folder);
    for (const Json& person : json::json_get_arr(summary, "people")) {
        // Ids come as stored, so the type is checked before get_ref, which throws on a non-string.
        if (!person["id"].is_string() || person["id"].get_ref<const std::string&>() != id) continue;
        if (person["name"].is_string()) return person["name"].get<std::string>();
        // The first match decides, even when a later duplicate id has a usable name.
        break;
    }
    return std::string(id);
}

}  // namespace tarnwick::vault
