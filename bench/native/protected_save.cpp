// Medians of saving a 10,000-invoice protected workspace (ten issuers of 1,000 invoices each) in
// which one invoice changed, for an admin and for an editor whose rights make every record
// check run, beside a save that re-seals every part, and a load. Target for the one-invoice
// save: under 200 ms. Prints; never passes or fails.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shared/json.hpp"
#include "shared/os.hpp"
#include "vault/crypto.hpp"
#include "vault/rights.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace fs = std::filesystem;
using namespace tarnwick;
using namespace tarnwick::vault;

namespace {

constexpr int issuer_count = 10;
constexpr int invoices_per_issuer = 1000;

// Wall-clock and processor time (all threads) of the step; the machine's other work shows in the
// first, not in the second.
struct Times {
    // Elapsed time on the steady clock, including any wait for the disk.
    double wall_ms;
    // Summed over all threads, so it can exceed wall_ms when work runs in parallel, and falls
    // below it while the step waits.
    double cpu_ms;
};

// Turns seconds and nanoseconds into milliseconds: 2 s and 500,000,000 ns give 2000 + 500 = 2500.
// Only the difference between two calls is of use.
double cpu_now_ms() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Runs prepare before every step, outside both clocks, so restoring the files is never counted.
// The two lists are sorted apart, so the two medians may come from different runs. With 9 runs the
// index 9 / 2 = 4 picks the fifth of the sorted times. runs must be at least 1, since an empty
// list has no middle.
Times median_ms(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> wall, cpu;
    for (int i = 0; i < runs; ++i) {
        prepare();
        // The processor clock is read first here and last below, so its span encloses the
        // wall-clock span.
        const double cpu_start = cpu_now_ms();
        const auto start = std::chrono::steady_clock::now();
        step();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(cpu_now_ms() - cpu_start);
    }
    std::sort(wall.begin(), wall.end());
    std::sort(cpu.begin(), cpu.end());
    return {wall[wall.size() / 2], cpu[cpu.size() / 2]};
}

// Written as an append: g++ 12 warns wrongly (-Wrestrict) on a literal + std::to_string.
std::string numbered(std::string_view prefix, int n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

// The one source of issuer ids, "issuer-0" to "issuer-9". The keys, the list in vault.json and the
// invoices' issuerId all use it and so agree.
std::string issuer_id(int i) { return numbered("issuer-", i); }

// The admin's keys, and a vault.json listing the issuers, signed with them.
SignInState make_admin(const fs::path& folder) {
    // The public keys go into the vault object before it is signed, and it is signed before it is
    // saved. A field added after sign_vault would not have been there when the signature was made.
    SignInState admin;
    admin.role = "admin";
    admin.shared = SecretBytes::random(32);
    for (int i = 0; i < issuer_count; ++i) admin.issuer_keys.emplace(issuer_id(i), SecretBytes::random(32));
    admin.signing = new_signing_key();
    admin.admin = new_signing_key();
    admin.admin_pub = admin.admin->public_key;
    Json issuers = Json::array();
    for (int i = 0; i < issuer_count; ++i) issuers.push_back(issuer_id(i));
    Json vault{{"format", "tarnwick-vault"},
               {"version", 1},
               {"workspace", std::string(32, 'a')},
               {"adminChain", Json::array({Json{{"pub", base64_encode(admin.admin_pub)}}})},
               {"public", Json{{"admin", base64_encode(admin.admin_pub)}, {"signing", base64_encode(admin.signing->public_key)}}},
               {"issuers", issuers},
               {"people", Json::array()}};
    sign_vault(vault, *admin.admin);
    fs::create_directories(folder);
    if (!save_vault(folder, vault)) std::abort();
    return admin;
}

// The same keys for an editor with the editor's usual rights (no editIssued, no deleteInvoices).
SignInState make_editor(const SignInState& admin) {
    // Secrets are duplicated through copy_of, so the editor holds bytes of its own and neither
    // state depends on the other's lifetime. The admin's private signing key is not handed over:
    // the editor gets admin_pub alone, while the ordinary signing key is shared in full.
    SignInState editor;
    editor.role = "editor";
    editor.rights = default_rights("editor");
    editor.admin_pub = admin.admin_pub;
    editor.shared = SecretBytes::copy_of(admin.shared.view());
    for (const auto& [id, key] : admin.issuer_keys) editor.issuer_keys.emplace(id, SecretBytes::copy_of(key.view()));
    editor.signing = SigningKey{SecretBytes::copy_of(admin.signing->seed.view()), admin.signing->public_key};
    return editor;
}

// Builds the same workspace on every call, with nothing random in it, so the size of the text and
// the expected number of changed parts stay fixed.
Json make_workspace() {
    Json data{{"version", 2}, {"issuers", Json::array()}, {"clients", Json::array()}, {"invoices", Json::array()}};
    for (int i = 0; i < issuer_count; ++i)
        data["issuers"].push_back(Json{{"id", issuer_id(i)}, {"name", numbered("Issuer ", i)}, {"vat", "GB123"}});
    for (int c = 0; c < 300; ++c)
        data["clients"].push_back(Json{{"id", numbered("c", c)}, {"name", numbered("Client ", c)},
                                       {"address", "1 High Street\nTown"}});
    // Invoices go round the issuers in turn, so each gets exactly 1,000. Every fourth one is a
    // draft. Invoice 301, for example, belongs to issuer-1 and client c1, and since 301 % 4 is 1
    // it is issued.
    for (int n = 0; n < issuer_count * invoices_per_issuer; ++n) {
        Json lines = Json::array();
        for (int l = 0; l < 3; ++l)
            lines.push_back(Json{{"text", numbered("Consulting work, part ", l)}, {"qty", 2.5}, {"price", 120}, {"vat", 20}});
        data["invoices"].push_back(Json{{"id", numbered("inv-", n)},
                                        {"issuerId", issuer_id(n % issuer_count)},
                                        {"clientId", numbered("c", n % 300)},
                                        {"number", numbered("2026-", n)},
                                        {"status", n % 4 == 0 ? "draft" : "issued"},
                                        {"date", "2026-03-14"},
                                        {"lines", lines},
                                        {"notes", "Payable within 30 days."}});
    }
    return data;
}

}  // namespace

int main() {
    tarnwick::keep_freed_memory_for_reuse();   // as the program does at start
    // mkdtemp writes the final name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path folder = pattern;
    SignInState admin = make_admin(folder);
    SignInState editor = make_editor(admin);
    const Json base = make_workspace();
    const std::string base_text = json::dump_compact(base);
    Json one = base;
    // Invoice 1 is issued because 1 % 4 is not 0, and it belongs to issuer-1, so this edit touches
    // one issuer's part and no other. The saves below rely on that when they expect exactly one
    // changed part.
    one["invoices"][1]["status"] = "paid";   // an issued invoice: the editor needs no right for it
    const std::string one_text = json::dump_compact(one);

    // Puts the unedited text back before each timed save. Without it, the second save of one_text
    // would find its change already on disk, report no changed part and end the program.
    const auto reset = [&] {
        if (!save_data_protected(folder, base_text, "", admin)) std::abort();
    };
    // Checks that the save did the work being measured: the number of rewritten parts must match
    // and nothing may have been kept back. Any other outcome aborts, so a save that skipped or
    // refused the change never yields a figure.
    const auto save = [&](const std::string& text, SignInState& who, std::size_t want_changed) {
        auto out = save_data_protected(folder, text, "", who);
        if (!out || out->changed.size() != want_changed || !out->kept.empty()) {
            std::fprintf(stderr, "unexpected save: %s\n", out ? json::dump_compact(out->to_json()).c_str() : out.error().message.c_str());
            std::abort();
        }
    };
    const int runs = 9;
    const Times admin_one = median_ms(runs, reset, [&] { save(one_text, admin, 1); });
    const Times editor_one = median_ms(runs, reset, [&] { save(one_text, editor, 1); });
    const Times unchanged = median_ms(runs, reset, [&] { save(base_text, editor, 0); });
    // With the data folder gone there is nothing to compare with, so every part is written: one
    // for each of the 10 issuers and one more, 11 in all.
    const Times full = median_ms(runs, [&] { fs::remove_all(folder / "data"); }, [&] { save(base_text, admin, issuer_count + 1); });
    // Needs no preparation, as the last full save left every part on disk with the unedited text.
    const Times load = median_ms(runs, [] {}, [&] {
        if (!load_data_protected(folder, editor)) std::abort();
    });
    reset();
    const Times parse = median_ms(runs, [] {}, [&] {
        if (Json::parse(base_text).is_discarded()) std::abort();
    });
    // load_vault is inside the timed step, so this row includes reading vault.json as well as the
    // parts.
    const Times read_parts = median_ms(runs, [] {}, [&] {
        if (!read_data_parts(folder, load_vault(folder).value(), editor)) std::abort();
    });

    std::printf("workspace: %d invoices in %d issuers, %.1f MB of JSON; medians of %d runs, wall / processor time\n",
                issuer_count * invoices_per_issuer, issuer_count, static_cast<double>(base_text.size()) / 1e6, runs);
    const auto row = [](const char* what, Times t) { std::printf("%-44s %7.1f ms / %7.1f ms\n", what, t.wall_ms, t.cpu_ms); };
    row("save, one invoice changed, admin (1 part)", admin_one);
    row("save, one invoice changed, editor (1 part)", editor_one);
    row("save, nothing changed, editor", unchanged);
    row("save, every part re-sealed, admin (11 parts)", full);
    row("load, editor", load);
    row("  of which: parsing the page's text", parse);
    row("  of which: reading and opening every part", read_parts);
    std::printf("target: a one-invoice save under 200 ms\n");
    fs::remove_all(folder);
    return 0;
}
