// Medians of a sign-in at the real key-derivation settings (64 MiB, 3 passes, 1 lane), and of
// sealing and opening a 20 MB workspace part as a sealed file beside raw XChaCha20-Poly1305 of
// the same bytes. Prints; never passes or fails.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "median.hpp"
#include "shared/json.hpp"
#include "vault/crypto.hpp"
#include "vault/grants.hpp"
#include "vault/keys.hpp"
#include "vault/people.hpp"
#include "vault/seal.hpp"
#include "vault/signin.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"

namespace fs = std::filesystem;
using namespace tarnwick;
using namespace tarnwick::vault;
using tarnwick::bench::median_ms;

namespace {

constexpr std::size_t part_bytes = 20 * 1024 * 1024;

// A vault with one admin, made at the settings every real vault gets.
std::string make_vault(const fs::path& folder) {
    // The order matters here. Both entries, Ann's and the recovery one, are added before
    // rebuild_grants runs over the vault, and signing waits until the grants are in place, so that
    // nothing in the object changes between signing and saving. The id returned is the one to sign
    // in with.
    SignInState keys;
    keys.shared = SecretBytes::random(32);
    keys.signing = new_signing_key();
    keys.audit = new_box_key_pair();
    keys.admin = new_signing_key();
    const Json kdf = new_vault_kdf();
    Json vault{{"format", "tarnwick-vault"}, {"version", 1}, {"workspace", std::string(32, 'a')},
               {"kdf", kdf}, {"adminChain", Json::array({Json{{"pub", base64_encode(keys.admin->public_key)}}})},
               {"issuers", Json::array()}, {"people", Json::array()}};
    const std::string id = "p-000000000001";
    vault["people"].push_back(
        new_person_entry({id, "Ann", "admin", "all", nullptr, false}, "ann-password", kdf_params(kdf), keys.admin->public_key)
            .value());
    vault["recovery"] = new_person_entry({"recovery", "Recovery key", "admin", "all", nullptr, false}, "RECOVERY",
                                         kdf_params(kdf), keys.admin->public_key)
                            .value();
    if (!rebuild_grants(vault, keys)) std::abort();
    sign_vault(vault, *keys.admin);
    fs::create_directories(folder);
    if (!save_vault(folder, vault)) std::abort();
    return id;
}

// Grows past part_bytes by less than one record plus the ending. The empty object at the end
// follows the last record's comma and keeps the JSON valid.
std::string workspace_part() {
    std::string text = R"({"clients":[],"invoices":[)";
    for (int i = 0; text.size() < part_bytes; ++i)
        text += R"({"id":"lq8x2a)" + std::to_string(i) + R"(","number":"INV-)" + std::to_string(i) +
                R"(","lines":[{"text":"Consulting, March","qty":3,"price":120.5}],"notes":"Payable within 30 days."},)";
    text += "{}]}";
    return text;
}

}  // namespace

int main() {
    // The process id in the name keeps two benchmarks running at the same time out of each other's
    // folder.
    const fs::path folder = fs::temp_directory_path() / ("tarnwick-bench-vault-" + std::to_string(::getpid()));
    const std::string id = make_vault(folder);
    // Each run is a full sign-in from the files on disk, key derivation included, and its result
    // is dropped.
    const double signin = median_ms(7, [&] {
        if (!open_vault_keys(folder, id, "ann-password")) std::abort();
    });
    // The settings in this line are fixed text, not read from the vault, so they must be edited by
    // hand if new_vault_kdf changes.
    std::printf("sign-in at m=65536 KiB, t=3, p=1: %.1f ms (median of 7)\n", signin);

    // Signs in once more, untimed, to keep the keys that all the measurements below use.
    auto state = open_vault_keys(folder, id, "ann-password").value();
    const std::string plain = workspace_part();
    const std::vector<Bytes> verifying{state->signing->public_key};
    // Carries the same three words that seal_file is given below. The two must stay in step for
    // the opening to match the sealing.
    const SealedItem item{"data", "shared", "shared", "The shared data file"};
    Bytes file;
    // Each run replaces file, and the last result is what the next measurement opens, so sealing
    // has to come first.
    const double seal = median_ms(9, [&] {
        file = seal_file("data", "shared", "shared", state->shared, *state->signing, as_view(plain));
    });
    const double open = median_ms(9, [&] {
        auto parsed = sealed_file_parse(file, item.label);
        if (!parsed || !sealed_file_open(*parsed, item, *state, verifying)) std::abort();
    });
    // Buffers are set up before timing, so the raw figures leave out their allocation. The
    // encrypted text needs tag_bytes more than the plain text, and back needs only the plain size.
    Bytes nonce(nonce_bytes), out(plain.size() + tag_bytes), back(plain.size());
    random_bytes(nonce);
    // Fills out, which the decryption below reads. Both must pass the same extra data "h", because
    // the tag covers it and decryption fails on any difference.
    const double raw_seal = median_ms(9, [&] { xchacha_encrypt(state->shared, nonce, as_view("h"), as_view(plain), out); });
    const double raw_open = median_ms(9, [&] {
        if (!xchacha_decrypt(state->shared, nonce, as_view("h"), out, back)) std::abort();
    });
    // The signature covers the whole sealed part: Ed25519 hashes it twice with SHA-512 to sign
    // and once to verify, which bounds what sealing and opening can cost.
    Bytes signature;
    // Signs the encrypted bytes left in out, and the last signature is then the one that is
    // verified.
    const double sign = median_ms(9, [&] { signature = sign_detached(*state->signing, out); });
    const double verify = median_ms(9, [&] {
        if (!verify_detached(state->signing->public_key, signature, out)) std::abort();
    });
    std::printf("20 MB part, sealed file: seal %.1f ms, open %.1f ms (median of 9)\n", seal, open);
    std::printf("20 MB part, Ed25519 alone: sign %.1f ms, verify %.1f ms\n", sign, verify);
    std::printf("20 MB part, raw XChaCha20-Poly1305: encrypt %.1f ms, decrypt %.1f ms\n", raw_seal, raw_open);
    // The first pair compares with encryption alone, the second adds the signature. If sealing
    // took 90 ms, encryption 30 and signing 60, this would print 3.00x and then 1.00x, meaning no
    // cost beyond the two.
    std::printf("ratio to raw: seal %.2fx, open %.2fx; to raw + signature: seal %.2fx, open %.2fx\n", seal / raw_seal,
                open / raw_open, seal / (raw_seal + sign), open / (raw_open + verify));
    fs::remove_all(folder);
    return 0;
}
