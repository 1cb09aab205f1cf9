// The rules that turn what an admin enters into a stored person entry, and the recovery key text.
// None of these writes a file; the people commands save the vault afterwards.
#pragma once

#include <string>
#include <string_view>

#include "shared/json.hpp"
#include "shared/result.hpp"
#include "vault/crypto.hpp"

namespace tarnwick::vault {

using json::Json;

namespace msg {
inline constexpr std::string_view enter_a_name = "Enter a name.";
inline constexpr std::string_view unknown_role = "Unknown role.";
inline constexpr std::string_view password_too_short = "Use at least 8 characters for the password.";
}

struct PersonFields {
    std::string name;   // trimmed
    Json issuers;       // "all" or an array of known issuer ids
};

/// The trimmed name ("Enter a name." when nothing is left), the role ("Unknown role." unless
/// admin, editor or viewer) and the issuers: "all" for an admin; "all" as sent; else the text
/// elements that the vault's "issuers" list knows, in the order sent, repeats kept; anything
/// else an empty array.
Result<PersonFields> check_person_fields(const Json& vault, std::string_view name, std::string_view role,
                                         const Json& issuers);

/// At least 8 Unicode scalar values, else "Use at least 8 characters for the password.".
Result<void> check_password_length(std::string_view password);

/// The number of people whose role is "admin" (the recovery entry does not count).
std::size_t count_admins(const Json& vault);

struct NewPerson {
    std::string id;
    std::string name;
    std::string role;
    Json issuers;
    Json requested_rights;
    bool must_change = false;
};

/// A person entry with a new X25519 key pair, empty grants, rights from `person_rights`, and a
/// salt and keyring for `password` trusting `admin_pub`. The new secret is wiped before
/// returning. Only a key-derivation error can fail it.
Result<Json> new_person_entry(const NewPerson& person, std::string_view password, const Argon2Settings& kdf,
                              ByteView admin_pub);

/// 20 random bytes as 32 characters of "0123456789ABCDEFGHJKMNPQRSTVWXYZ" in 8 groups of 4
/// joined by "-".
std::string make_recovery_code();

/// Only ASCII letters and digits, upper-cased, "I" and "L" read as "1" and "O" as "0": the form
/// used as the recovery entry's password.
std::string normalize_recovery_code(std::string_view typed);

}  // namespace tarnwick::vault
