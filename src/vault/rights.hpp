// Roles and rights of the people who sign in, and what every command checks against the
// signed-in person. The names and their order are shared with the page's rights table.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "shared/json.hpp"

namespace tarnwick::vault {

using json::Json;

struct SignInState;

/// The eight rights in their canonical order.
inline constexpr std::array<std::string_view, 8> right_names = {
    "deleteInvoices", "editIssued",   "manageClients", "manageIssuers",
    "manageTemplates", "manageMedia", "exportData",    "sendInvoices",
};

inline constexpr std::array<std::string_view, 3> role_names = {"admin", "editor", "viewer"};

bool is_known_role(std::string_view role);

/// The eight rights as true/false.
struct RightFlags {
    std::array<bool, right_names.size()> on{};

    /// False for a name that is not one of the eight.
    bool has(std::string_view right) const;
    /// An object with all eight names, in canonical order (keys sorted when written).
    Json to_json() const;
};

/// The defaults of a role: admin all true; editor manageClients, sendInvoices and manageMedia;
/// any other role none.
RightFlags default_rights(std::string_view role);

/// For each right: true for an admin; else requested[right] when that is true or false; else the
/// role's default.
RightFlags person_rights(std::string_view role, const Json& requested);

/// The role "admin" together with the vault's admin key: a person whose entry says admin but who
/// holds no admin key is no admin for any check.
bool signin_is_admin(const SignInState& state);

/// An admin, or the state's rights hold true under `right`.
bool signin_has_right(const SignInState& state, std::string_view right);

/// What the page learns about the signed-in person: {admin, allIssuers, canWrite, id, issuers
/// (held issuer keys, byte-wise order), mustChange, name, rights, role}.
Json signin_profile(const SignInState& state);

/// {"id", "name"}: the person named in activity entries and media records.
Json signin_user(const SignInState& state);

}  // namespace tarnwick::vault
