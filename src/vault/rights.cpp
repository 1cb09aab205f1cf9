/*
 * Works out the rights that a role and an admin's choices give, and answers what a signed-in state
 * may do. person_rights lays the requested choices over default_rights; flags are held by
 * position, so on[i] belongs to right_names[i]. The signin functions only read the state.
 */
#include "vault/rights.hpp"

#include <algorithm>

#include "vault/signin_state.hpp"

namespace tarnwick::vault {

namespace {

std::size_t right_index(std::string_view right) {
    // An unknown name gives right_names.size(), one past the last flag, so a caller must check the
    // index or pass a known name.
    return static_cast<std::size_t>(std::find(right_names.begin(), right_names.end(), right) - right_names.begin());
}

}  // namespace

bool is_known_role(std::string_view role) {
    return std::find(role_names.begin(), role_names.end(), role) != role_names.end();
}

bool RightFlags::has(std::string_view right) const {
    const std::size_t i = right_index(right);
    return i < on.size() && on[i];
}

Json RightFlags::to_json() const {
    Json out = Json::object();
    for (std::size_t i = 0; i < right_names.size(); ++i) out[std::string(right_names[i])] = on[i];
    return out;
}

RightFlags default_rights(std::string_view role) {
    RightFlags flags;
    if (role == "admin") {
        flags.on.fill(true);
    } else if (role == "editor") {
        for (std::string_view right : {"manageClients", "sendInvoices", "manageMedia"}) flags.on[right_index(right)] = true;
    }
    return flags;
}

RightFlags person_rights(std::string_view role, const Json& requested) {
    RightFlags flags = default_rights(role);
    if (role == "admin" || !requested.is_object()) return flags;
    for (std::size_t i = 0; i < right_names.size(); ++i) {
        const auto it = requested.find(right_names[i]);
        // Anything but true or false keeps the default: an editor with {"exportData": true,
        // "sendInvoices": false, "manageMedia": 1} ends up with manageClients, manageMedia and
        // exportData.
        if (it != requested.end() && it->is_boolean()) flags.on[i] = it->get<bool>();
    }
    return flags;
}

bool signin_is_admin(const SignInState& state) { return state.role == "admin" && state.admin.has_value(); }

bool signin_has_right(const SignInState& state, std::string_view right) {
    // For an admin the name is not looked up, so even one outside right_names gives true.
    return signin_is_admin(state) || state.rights.has(right);
}

Json signin_profile(const SignInState& state) {
    Json issuers = Json::array();
    // Only the ids go out; the key bytes stay in the state.
    for (const auto& [id, key] : state.issuer_keys) issuers.push_back(id);   // std::map: byte-wise order
    return Json{
        {"admin", signin_is_admin(state)},
        {"allIssuers", state.all_issuers},
        {"canWrite", state.signing.has_value()},
        {"id", state.id},
        {"issuers", std::move(issuers)},
        {"mustChange", state.must_change},
        {"name", state.name},
        {"rights", state.rights.to_json()},
        {"role", state.role},
    };
}

Json signin_user(const SignInState& state) { return Json{{"id", state.id}, {"name", state.name}}; }

}  // namespace tarnwick::vault
