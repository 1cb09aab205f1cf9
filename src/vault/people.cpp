/*
 * Checks what is entered for a person, builds the stored entry and handles the text of recovery
 * codes. new_person_entry takes name, role, issuers and password as given, so check_person_fields
 * and check_password_length belong before it. normalize_recovery_code turns a code from
 * make_recovery_code, typed back in, into its form without hyphens.
 */
#include "vault/people.hpp"

#include "shared/text.hpp"
#include "vault/keys.hpp"
#include "vault/rights.hpp"

namespace tarnwick::vault {

namespace {

constexpr std::string_view recovery_alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr std::size_t recovery_random_bytes = 20;

bool is_in(const std::vector<std::string>& ids, const std::string& id) {
    for (const auto& known : ids)
        if (known == id) return true;
    return false;
}

}  // namespace

Result<PersonFields> check_person_fields(const Json& vault, std::string_view name, std::string_view role,
                                         const Json& issuers) {
    PersonFields fields{std::string(text::trim_unicode_space(name)), Json::array()};
    if (fields.name.empty()) return fail(std::string(msg::enter_a_name));
    if (!is_known_role(role)) return fail(std::string(msg::unknown_role));
    // An admin gets "all" whatever was sent. In an array, unknown ids and elements that are not
    // text drop out without an error: with a and b known, ["a", 7, "x"] becomes ["a"].
    if (role == "admin" || (issuers.is_string() && issuers.get_ref<const std::string&>() == "all")) {
        fields.issuers = "all";
    } else if (issuers.is_array()) {
        const std::vector<std::string> known = vault_issuer_ids(vault);
        for (const Json& element : issuers)
            if (element.is_string() && is_in(known, element.get_ref<const std::string&>())) fields.issuers.push_back(element);
    }
    return fields;
}

Result<void> check_password_length(std::string_view password) {
    // "é" as the bytes C3 A9 counts once, but typed as e plus a combining accent it counts twice:
    // nothing is normalised here.
    std::size_t characters = 0;
    for (char c : password)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;   // continuation bytes do not count
    if (characters < 8) return fail(std::string(msg::password_too_short));
    return {};
}

std::size_t count_admins(const Json& vault) {
    std::size_t admins = 0;
    for (const Json& person : json::json_get_arr(vault, "people"))
        if (json::json_get_str(person, "role") == "admin") ++admins;
    return admins;
}

Result<Json> new_person_entry(const NewPerson& person, std::string_view password, const Argon2Settings& kdf,
                              ByteView admin_pub) {
    const BoxKeyPair keys = new_box_key_pair();
    Json entry{{"id", person.id},
               {"name", person.name},
               {"role", person.role},
               {"issuers", person.issuers},
               {"rights", person_rights(person.role, person.requested_rights).to_json()},
               {"mustChange", person.must_change},
               {"public", base64_encode(keys.public_key)},
               {"grants", Json::object()}};
    // Adds salt and keyring to the entry; on failure the entry is dropped together with its new
    // key pair.
    if (auto set = set_password(entry, keys.secret.view(), admin_pub, password, kdf); !set) return set.error();
    return entry;
}

std::string make_recovery_code() {
    SecretBytes random = SecretBytes::random(recovery_random_bytes);
    std::string code;
    // 160 bits read most significant first, five at a time.
    for (std::size_t group = 0; group < recovery_random_bytes * 8 / 5; ++group) {
        unsigned value = 0;
        // A group may span two bytes: if the random bytes start FF 00, group 0 is 11111 = 31, "Z",
        // and group 1 is 11100 = 28, "W".
        for (std::size_t bit = group * 5; bit < group * 5 + 5; ++bit)
            value = (value << 1) | ((random.data()[bit / 8] >> (7 - bit % 8)) & 1u);
        if (group > 0 && group % 4 == 0) code += '-';
        code += recovery_alphabet[value];
    }
    return code;
}

std::string normalize_recovery_code(std::string_view typed) {
    std::string out;
    for (char c : typed) {
        // Upper-casing comes first so that i, l and o are replaced too: "ab1l-o" becomes "AB110".
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) continue;
        if (c == 'I' || c == 'L') c = '1';
        if (c == 'O') c = '0';
        out += c;
    }
    return out;
}

}  // namespace tarnwick::vault
