// Writes the seeds that only real keys can make: sealed files under the fixed keys of
// fuzz_support.hpp, a vault.json as the program writes it, and activity logs sealed to the fixed
// audit key. Usage: fuzz_make_seeds <corpus folder>. The output is committed; run this again
// only when a format changes.
#include <cstdio>
#include <string>

#include "fuzz_support.hpp"
#include "vault/activity_log.hpp"
#include "vault/seal.hpp"
#include "vault/test_vault.hpp"

using namespace tarnwick;
using namespace tarnwick::vault;

namespace {

// Every entry gets the same time, so the clock adds no difference between one run and the next.
struct FixedClock : Clock {
    std::uint64_t unix_now() const override { return 1790000000; }
};

std::string text_of(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

// The fills, key names and signing seed must match what fixed() in sealed_file_fuzz.cpp sets up:
// "shared", "issuer:a" and a next key. A seed sealed with anything else would not decrypt there.
void sealed_seeds(const fuzz::fs::path& out) {
    const SecretBytes shared = SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::shared_key_fill));
    const SecretBytes issuer = SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::issuer_key_fill));
    const SecretBytes next = SecretBytes::copy_of(fuzz::fixed_bytes(fuzz::next_shared_key_fill));
    const SigningKey signer = signing_key_from_seed(fuzz::fixed_bytes(fuzz::signing_seed_fill));
    const std::string plain = R"({"invoices":[{"number":"2026-001","total":"119.00"}]})";
    fuzz::write_file(out / "shared-written-form", text_of(seal_file("data", "shared", "shared", shared, signer, as_view(plain))));
    fuzz::write_file(out / "issuer-key", text_of(seal_file("issuer", "a", "issuer:a", issuer, signer, as_view(plain))));
    // Sealed with the 0x33 key but still named "shared", so among the target's keys only the one
    // in next_keys fits it.
    fuzz::write_file(out / "pending-next-key", text_of(seal_file("data", "shared", "shared", next, signer, as_view(plain))));
    fuzz::write_file(out / "empty-content", text_of(seal_file("media", "logo.png", "shared", shared, signer, {})));
    // The same envelope with white space and keys in another order: the general JSON path.
    const Json envelope = Json::parse(text_of(seal_file("template", "t1", "shared", shared, signer, as_view(plain))));
    // The signature covers the header line and the sealed bytes, not the JSON text, so it still
    // holds after this new layout.
    fuzz::write_file(out / "indented-form", json::dump_indented(envelope, 2));
}

void vault_seeds(const fuzz::fs::path& out, const fuzz::fs::path& work) {
    (void)testing::make_test_vault(work / "vault");
    fuzz::write_file(out / "three-people", testing::read_text(work / "vault" / "vault.json"));
    (void)testing::make_test_vault(work / "alone", {{"Ann", "admin", "all", nullptr, "ann-password"}}, {});
    fuzz::write_file(out / "one-admin-no-issuers", testing::read_text(work / "alone" / "vault.json"));
}

// append_audit_line is handed a folder and no key, so vault.json with the public audit key has to
// be written there before the first append.
void log_seeds(const fuzz::fs::path& out, const fuzz::fs::path& work) {
    const fuzz::fs::path folder = work / "log-folder";
    const BoxKeyPair audit = box_key_pair_from_secret(fuzz::fixed_bytes(fuzz::audit_secret_fill));
    fuzz::write_file(folder / "vault.json", json::dump_compact(Json{{"format", "tarnwick-vault"},
                                                                  {"version", 1},
                                                                  {"public", Json{{"audit", base64_encode(audit.public_key)}}}}));
    const FixedClock clock;
    const Json user{{"id", "p-1"}, {"name", "Ann"}};
    // A failed append aborts, so a log with fewer than three entries never becomes a seed.
    for (const char* action : {"sign_in", "save_data", "export_data"})
        if (!append_audit_line(folder, user, action, "2026-001", Json{{"count", 1}}, clock)) std::abort();
    const std::string log = testing::read_text(audit_log_path(folder));
    fuzz::write_file(out / "three-entries", log);
    // Losing 20 bytes also takes the final line end, as when a write stops halfway.
    fuzz::write_file(out / "last-line-cut-short", log.substr(0, log.size() - 20));
    std::string crlf;
    for (char c : log) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    fuzz::write_file(out / "crlf-line-ends", crlf);
    // Adding 1 to the position of the first line end keeps that line end with the first entry. The
    // result is an empty line, a line of two spaces, entry one, two empty lines, then entries two
    // and three.
    fuzz::write_file(out / "blank-lines-between", "\n  \n" + log.substr(0, log.find('\n') + 1) + "\n\n" + log.substr(log.find('\n') + 1));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_make_seeds <corpus folder>\n");
        return 2;
    }
    const fuzz::fs::path corpus = argv[1];
    // Both later steps share this folder but use different names in it: "vault", "alone" and
    // "log-folder".
    testing::TempFolder work;
    sealed_seeds(corpus / "sealed_file");
    vault_seeds(corpus / "vault_json", work.path());
    log_seeds(corpus / "activity_log", work.path());
    return 0;
}
