// Sealed files spread over every folder a key change walks, and the proofs the key-change tests
// need: who can open which file, and that a set of captured keys opens nothing at all.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "shared/temp_folder.hpp"
#include "vault/activity_log.hpp"
#include "vault/crypto.hpp"
#include "vault/keys.hpp"
#include "vault/seal.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"

namespace tarnwick::testing {

struct SealedFixture {
    const char* path;
    const char* kind;
    const char* id;
    const char* key;
};

/// One file under each data key, in each folder that is sealed again, nested where it can be.
inline const std::vector<SealedFixture>& sealed_fixtures() {
    static const std::vector<SealedFixture> files = {
        {"data/shared.bin", "data", "shared", "shared"},
        {"data/issuer-a.bin", "data", "a", "issuer:a"},
        {"data/issuer-b.bin", "data", "b", "issuer:b"},
        {"templates/t1/t1.bin", "template", "t1", "shared"},
        {"media/m1.bin", "media", "m1", "shared"},
        {"backups/2026-01-01/issuer-a.bin", "data", "a", "issuer:a"},
    };
    return files;
}

/// Seals `item` with the keys a writer uses (the pending key and signing key when held).
inline void write_sealed(const fs::path& folder, const vault::SignInState& writer, const SealedFixture& item,
                         const std::string& plain) {
    const vault::SecretBytes* key = vault::signin_key(writer, item.key);
    ASSERT_NE(key, nullptr) << item.key;
    const vault::SigningKey& signer = writer.signing_next ? *writer.signing_next : *writer.signing;
    fs::create_directories((folder / item.path).parent_path());
    write_text(folder / item.path, bytes_text(vault::seal_file(item.kind, item.id, item.key, *key, signer,
                                                                vault::as_view(plain))));
}

inline void write_all_sealed(const fs::path& folder, const vault::SignInState& writer) {
    for (const SealedFixture& item : sealed_fixtures()) write_sealed(folder, writer, item, item.path);
}

/// The plaintext as the reader sees it with vault.json's verifying keys, or "error: ...".
inline std::string open_as(const fs::path& folder, const vault::SignInState& reader, const SealedFixture& item) {
    auto vault = vault::load_vault(folder);
    if (!vault) return "error: " + vault.error().message;
    auto verifying = vault::vault_signing_keys(*vault);
    if (!verifying) return "error: " + verifying.error().message;
    const std::string bytes = read_text(folder / item.path);
    auto file = vault::sealed_file_parse(vault::as_view(bytes), "A file");
    if (!file) return "error: " + file.error().message;
    auto plain = vault::sealed_file_open(*file, {item.kind, item.id, item.key, "A file"}, reader, *verifying);
    if (!plain) return "error: " + plain.error().message;
    return bytes_text(*plain);
}

/// Signs in from what is on disk now; fails the test when that does not work.
inline vault::SignInStatePtr sign_in(const fs::path& folder, const std::string& person, const std::string& password) {
    auto state = vault::open_vault_keys(folder, person, password);
    EXPECT_TRUE(state) << person << ": " << state.error().message;
    return state ? std::move(*state) : nullptr;
}

/// Every file `reader` should open (all of them, or those under "shared" and its issuers)
/// opens to its content.
inline void expect_reads_all(const fs::path& folder, const vault::SignInState& reader,
                             const std::vector<std::string>& issuers) {
    for (const SealedFixture& item : sealed_fixtures()) {
        const std::string key = item.key;
        bool covered = key == "shared";
        for (const std::string& id : issuers) covered = covered || key == "issuer:" + id;
        if (!covered) continue;
        EXPECT_EQ(open_as(folder, reader, item), item.path) << reader.name << " reading " << item.path;
    }
}

/// Every secret a person could use to open something: their data keys (current and pending),
/// own key, key pair, audit keys, and the own keys of others (current and pending) that an audit
/// key opens.
struct CapturedKeys {
    std::vector<vault::SecretBytes> data_keys;
    std::vector<vault::BoxKeyPair> box_keys;

    static CapturedKeys of(const vault::SignInState& s, const Json& vault_json) {
        CapturedKeys keys;
        auto data = [&](const vault::SecretBytes& k) {
            if (!k.empty()) keys.data_keys.push_back(vault::SecretBytes::copy_of(k.view()));
        };
        auto box = [&](const vault::BoxKeyPair& k) {
            keys.box_keys.push_back(vault::box_key_pair_from_secret(k.secret.view()));
        };
        data(s.shared);
        data(s.own);
        for (const auto& [id, k] : s.issuer_keys) data(k);
        for (const auto& [name, k] : s.next_keys) data(k);
        box(s.person);
        if (s.audit) box(*s.audit);
        for (const auto& k : s.earlier_audit) box(k);
        if (s.audit)
            for (const Json& entry : vault_json["people"]) {
                if (auto own = vault::open_own_escrow(entry, s)) data(*own);
                if (auto next = vault::open_own_next_escrow(entry, s)) data(*next);
            }
        return keys;
    }

    /// True when one key opens the sealed envelope at `path`.
    bool open_envelope(const fs::path& path) const {
        const std::string bytes = read_text(path);
        auto file = vault::sealed_file_parse(vault::as_view(bytes), "A file");
        if (!file) return false;
        const std::string header = vault::sealed_header(file->kind, file->id, file->key_name);
        for (const auto& key : data_keys)
            if (vault::aead_open(key, file->sealed, vault::as_view(header))) return true;
        return false;
    }

    /// How many sealed boxes of `vault_json` one captured key pair opens: every grant of every
    /// person and of the recovery entry, each own key and its escrows.
    std::size_t vault_boxes_opened(const Json& vault_json) const {
        std::vector<Json> entries;
        if (vault_json.contains("people")) entries.assign(vault_json.at("people").begin(), vault_json.at("people").end());
        if (vault_json.contains("recovery")) entries.push_back(vault_json.at("recovery"));
        std::size_t opened = 0;
        for (const Json& entry : entries) {
            std::vector<std::string> boxes;
            if (entry.contains("grants"))
                for (const auto& [name, value] : entry.at("grants").items())
                    if (value.is_string()) boxes.push_back(value.get<std::string>());
            for (const char* field : {"own", "ownEscrow", "ownNextEscrow"}) boxes.push_back(json::json_get_str(entry, field));
            for (const std::string& text : boxes) {
                auto sealed = vault::vault_base64_decode(text);
                if (!sealed || sealed->empty()) continue;
                for (const auto& key : box_keys)
                    if (vault::box_open(key, *sealed)) {
                        ++opened;
                        break;
                    }
            }
        }
        return opened;
    }

    /// The activity-log lines from `first_line` on (0-based) that one key opens.
    std::size_t log_lines_opened(const fs::path& folder, std::size_t first_line) const {
        std::size_t opened = 0, n = 0;
        std::string line;
        std::istringstream lines(read_text(vault::audit_log_path(folder)));
        while (std::getline(lines, line)) {
            if (n++ < first_line || line.empty()) continue;
            auto sealed = vault::vault_base64_decode(json::json_get_str(Json::parse(line), "box"));
            if (!sealed) continue;
            for (const auto& key : box_keys)
                if (vault::box_open(key, *sealed)) {
                    ++opened;
                    break;
                }
        }
        return opened;
    }
};

/// The names of the grants a person entry of vault.json holds.
inline std::vector<std::string> grant_names(const Json& entry) {
    std::vector<std::string> names;
    for (const auto& [name, value] : entry["grants"].items()) names.push_back(name);
    return names;
}

inline bool same_key(const vault::SecretBytes& a, const vault::SecretBytes& b) {
    return vault::equal_constant_time(a.view(), b.view());
}

inline std::size_t log_line_count(const fs::path& folder) {
    const fs::path log = vault::audit_log_path(folder);
    if (!fs::exists(log)) return 0;
    const std::string text = read_text(log);
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

/// No "next:" or "signingNext" grant, no "signingNext" public key and no "ownNextEscrow": no key
/// change is pending.
inline bool change_pending_on_disk(const fs::path& folder) {
    const Json vault = read_json(folder / "vault.json");
    if (vault["public"].contains("signingNext")) return true;
    std::vector<Json> entries(vault["people"].begin(), vault["people"].end());
    entries.push_back(vault["recovery"]);
    for (const Json& entry : entries) {
        if (entry.contains("ownNextEscrow")) return true;
        for (const auto& [name, value] : entry["grants"].items())
            if (name.rfind("next:", 0) == 0 || name == "signingNext") return true;
    }
    return false;
}

}  // namespace tarnwick::testing
