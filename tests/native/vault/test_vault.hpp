// Builds a protected data folder for tests: vault.json with people, a recovery entry, grants and
// a signature, made with tiny key-derivation settings (vault.json carries its own, so signing in
// stays fast), plus helpers to seal files and to prove that nothing on disk changed.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "shared/json.hpp"
#include "shared/temp_folder.hpp"
#include "shared/text.hpp"
#include "vault/crypto.hpp"
#include "vault/grants.hpp"
#include "vault/people.hpp"
#include "vault/seal.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::testing {

namespace fs = std::filesystem;
using json::Json;

inline vault::Argon2Settings tiny_kdf() { return {8, 1, 1}; }

struct TestPerson {
    std::string name;
    std::string role;
    Json issuers;
    Json rights;   // requested; null for the role's defaults
    std::string password;
};

/// Ann the admin, Ed an editor of issuer "a", Vi a viewer of issuer "b" who may export.
inline std::vector<TestPerson> usual_people() {
    return {{"Ann", "admin", "all", nullptr, "ann-password"},
            {"Ed", "editor", Json::array({"a"}), nullptr, "ed-password"},
            {"Vi", "viewer", Json::array({"b"}), Json{{"exportData", true}}, "vi-password"}};
}

struct TestVault {
    fs::path folder;
    Json vault;
    std::vector<std::string> ids;   // the people's ids, in the order given
    std::string recovery_code;
    /// Every key of the vault, as an admin holds them: for sealing fixtures and regranting.
    std::unique_ptr<vault::SignInState> keys;

    const std::string& id_of(std::size_t i) const { return ids.at(i); }
};

inline std::string random_hex(std::size_t bytes) {
    vault::Bytes raw(bytes);
    vault::random_bytes(raw);
    return text::hex_lower(raw);
}

inline std::unique_ptr<vault::SignInState> make_vault_keys(const std::vector<std::string>& issuers) {
    auto keys = std::make_unique<vault::SignInState>();
    keys->id = "maker";
    keys->role = "admin";
    keys->shared = vault::SecretBytes::random(32);
    for (const auto& id : issuers) keys->issuer_keys.emplace(id, vault::SecretBytes::random(32));
    keys->signing = vault::new_signing_key();
    keys->audit = vault::new_box_key_pair();
    keys->admin = vault::new_signing_key();
    keys->admin_pub = keys->admin->public_key;
    return keys;
}

/// A vault in `folder` (created) with `people`, issuers `issuers`, signed and saved.
inline TestVault make_test_vault(const fs::path& folder, const std::vector<TestPerson>& people = usual_people(),
                                 const std::vector<std::string>& issuers = {"a", "b"}) {
    TestVault made{folder, {}, {}, vault::make_recovery_code(), make_vault_keys(issuers)};
    const auto& admin_pub = made.keys->admin_pub;
    const vault::Argon2Settings kdf = tiny_kdf();
    Json vault{{"format", "tarnwick-vault"},
               {"version", 1},
               {"workspace", random_hex(16)},
               {"created", 1790000000},
               {"kdf", Json{{"alg", "argon2id"}, {"m", kdf.memory_kib}, {"p", kdf.lanes}, {"t", kdf.passes}}},
               {"lockMinutes", 15},
               {"adminChain", Json::array({Json{{"pub", vault::base64_encode(admin_pub)}}})},
               {"issuers", issuers},
               {"people", Json::array()}};
    for (const TestPerson& p : people) {
        const std::string id = "p-" + random_hex(6);
        auto entry = vault::new_person_entry({id, p.name, p.role, p.issuers, p.rights, false}, p.password, kdf, admin_pub);
        vault["people"].push_back(std::move(entry.value()));
        made.ids.push_back(id);
    }
    auto recovery = vault::new_person_entry({"recovery", "Recovery key", "admin", "all", nullptr, false},
                                            vault::normalize_recovery_code(made.recovery_code), kdf, admin_pub);
    vault["recovery"] = std::move(recovery.value());
    if (!vault::rebuild_grants(vault, *made.keys)) throw std::runtime_error("rebuild_grants failed");
    vault::sign_vault(vault, *made.keys->admin);
    fs::create_directories(folder);
    if (!vault::save_vault(folder, vault)) throw std::runtime_error("save_vault failed");
    made.vault = std::move(vault);
    return made;
}

/// Every file below `folder` with its content: two snapshots compare equal when nothing on disk
/// changed.
inline std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> files;
    if (!fs::exists(folder)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files[fs::relative(entry.path(), folder).string()] = read_text(entry.path());
    return files;
}

inline void write_json(const fs::path& path, const Json& value) { write_text(path, json::dump_indented(value, 2)); }

inline Json read_json(const fs::path& path) { return Json::parse(read_text(path)); }

inline std::string bytes_text(const vault::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace tarnwick::testing
