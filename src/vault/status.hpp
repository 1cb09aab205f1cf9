// What anyone may learn about a data folder before signing in: whether it is protected, its
// people's ids and names, the idle-lock setting, or why its vault.json cannot be read.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "shared/json.hpp"

namespace tarnwick::vault {

using json::Json;

/// {"protected": false} without vault.json; {"error", "protected": true} when it cannot be read
/// or is not accepted (no signature check); else {"lockMinutes" (as stored, 15 when missing),
/// "people": [{"id","name"} as stored, null when missing], "plainLeftovers" (invoices.json is
/// still there), "protected": true}.
Json vault_status_summary(const std::filesystem::path& folder);

/// The name of the person with that id in the summary; the id itself when nobody has it or the
/// name is not a text. Names people in activity entries.
std::string person_name_by_id(const std::filesystem::path& folder, std::string_view id);

}  // namespace tarnwick::vault
