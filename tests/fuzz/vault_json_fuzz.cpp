// vault.json as it lies on disk, read by everything that reads it before or during sign-in: the
// status summary, the loader, the signed form, the admin chain from its first key, the signature,
// the signing keys, the person lookups, and signing in (only with small key-derivation settings,
// so one input cannot ask for gigabytes of memory).
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "shared/json.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/status.hpp"
#include "vault/vault_file.hpp"

using namespace tarnwick;
using namespace tarnwick::vault;

namespace {

bool small_kdf(const Json& vault) {
    const Argon2Settings s = kdf_params(vault.contains("kdf") ? vault["kdf"] : Json());
    return s.memory_kib <= 64 && s.passes <= 2 && s.lanes <= 2;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fuzz::fs::path folder = fuzz::scratch_folder() / "folder";
    std::error_code ec;
    fuzz::fs::remove_all(folder, ec);
    fuzz::write_file(folder / "vault.json", fuzz::as_text(data, size));

    const Json status = vault_status_summary(folder);
    fuzz::check(status.is_object() && status.value("protected", false), "a folder with vault.json reads as plain");

    auto vault = load_vault(folder);
    if (!vault) {
        const std::string& m = vault.error().message;
        fuzz::check(m == msg::vault_damaged || m == msg::vault_newer, "a refused vault.json has another sentence");
        fuzz::check(status.contains("error"), "the summary shows no error for a vault.json the loader refuses");
        return 0;
    }
    fuzz::check(vault->is_object(), "an accepted vault.json is not an object");
    (void)json::canonical_json(signed_form(*vault));

    const std::vector<Json> chain = json::json_get_arr(*vault, "adminChain");
    if (!chain.empty()) {
        if (auto first = decode_public_key(json::json_get_str(chain.front(), "pub"))) {
            if (auto admin = walk_admin_chain(*vault, *first)) (void)verify_vault_signature(*vault, *admin);
            (void)verify_vault_signature(*vault, *first);
        }
    }
    (void)vault_signing_keys(*vault);
    (void)find_person_entry(*vault, "recovery");

    std::vector<std::string> ids;
    for (const Json& person : json::json_get_arr(*vault, "people")) {
        const std::string id = json::json_get_str(person, "id");
        if (!id.empty() && ids.size() < 4) ids.push_back(id);
    }
    for (const std::string& id : ids) {
        fuzz::check(find_person_entry(*vault, id) != nullptr, "a listed person is not found");
        (void)person_name_by_id(folder, id);
    }
    if (!ids.empty() && small_kdf(*vault)) {
        auto state = open_vault_keys(folder, ids.front(), "ann-password");
        if (!state) fuzz::check(!state.error().message.empty() && state.error().message.back() == '.',
                                "a refused sign-in is not a sentence");
    }
    return 0;
}
