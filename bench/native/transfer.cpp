// Medians of exporting and importing a protected workspace of 10,000 invoices and 500 images
// (about 200 MB), each beside the same work done by the system's zip and unzip in the same run:
// `zip -r` (deflating everything, its default), `zip -r -0` (storing everything) and `unzip`.
// Targets: the export within 1.5 times `zip -r`, the import within 2 times `unzip`. The import
// also flushes every file to disk before it answers, which unzip does not. Prints; never passes
// or fails.
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "shared/files.hpp"
#include "shared/json.hpp"
#include "shared/os.hpp"
#include "transfer/data_export.hpp"
#include "transfer/workspace_swap.hpp"
#include "transfer/workspace_zip.hpp"
#include "vault/crypto.hpp"
#include "vault/signin_state.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace fs = std::filesystem;
using namespace tarnwick;
using json::Json;

namespace {

constexpr int issuer_count = 10;
constexpr int invoice_count = 10'000;
constexpr int image_count = 500;
// 409,600 bytes each, so 500 images come to 204.8 MB and outweigh the invoices by far.
constexpr std::size_t image_bytes = 400 * 1024;

// prepare runs before each step and outside the clock, which keeps the deleting of earlier output
// out of the figures. With 3 runs the index 3 / 2 = 1 takes the middle time.
double median_ms(int runs, const std::function<void()>& prepare, const std::function<void()>& step) {
    std::vector<double> wall;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        step();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(wall.begin(), wall.end());
    return wall[wall.size() / 2];
}

std::string numbered(std::string_view prefix, int n) {
    std::string out(prefix);
    out += std::to_string(n);
    return out;
}

// system returns the shell's status, so in a chain joined by && a failed cd counts as well as a
// failed zip. Stopping here keeps a failed command from being timed as a fast one.
void run_or_die(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// vault.json and the sealed parts of 10,000 invoices, saved as the program saves them.
void make_workspace(const fs::path& folder) {
    // One loop fills the issuer keys, the list for vault.json and the workspace's issuers, so the
    // ids in all three match. The invoices below pick from the same ids by n % issuer_count, 1,000
    // for each issuer.
    vault::SignInState admin;
    admin.role = "admin";
    admin.shared = vault::SecretBytes::random(32);
    Json issuers = Json::array();
    Json data{{"version", 2}, {"issuers", Json::array()}, {"clients", Json::array()}, {"invoices", Json::array()}};
    for (int i = 0; i < issuer_count; ++i) {
        admin.issuer_keys.emplace(numbered("issuer-", i), vault::SecretBytes::random(32));
        issuers.push_back(numbered("issuer-", i));
        data["issuers"].push_back(Json{{"id", numbered("issuer-", i)}, {"name", numbered("Issuer ", i)}});
    }
    admin.signing = vault::new_signing_key();
    admin.admin = vault::new_signing_key();
    admin.admin_pub = admin.admin->public_key;
    Json vault_json{{"format", "tarnwick-vault"},
                    {"version", 1},
                    {"workspace", std::string(32, 'a')},
                    {"adminChain", Json::array({Json{{"pub", vault::base64_encode(admin.admin_pub)}}})},
                    {"public", Json{{"admin", vault::base64_encode(admin.admin_pub)},
                                    {"signing", vault::base64_encode(admin.signing->public_key)}}},
                    {"issuers", issuers},
                    {"people", Json::array()}};
    // Signing comes after every field is set and before the file is saved.
    vault::sign_vault(vault_json, *admin.admin);
    fs::create_directories(folder);
    if (!vault::save_vault(folder, vault_json)) std::abort();
    for (int n = 0; n < invoice_count; ++n)
        data["invoices"].push_back(Json{{"id", numbered("inv-", n)},
                                        {"issuerId", numbered("issuer-", n % issuer_count)},
                                        {"number", numbered("2026-", n)},
                                        {"lines", Json::array({Json{{"text", "Consulting"}, {"qty", 2}, {"price", 120}}})},
                                        {"notes", "Payable within 30 days."}});
    if (!vault::save_data_protected(folder, json::dump_compact(data), "", admin)) std::abort();
}

// 500 sealed-looking images: random bytes, as sealed pictures are.
void make_images(const fs::path& folder) {
    // The fixed seed gives the same bytes in every run of the program, so figures can be compared.
    // Random bytes hardly shrink when deflated, so zip -r spends its effort on the images for
    // almost no gain in size.
    std::mt19937_64 random(7);
    fs::create_directories(folder / "media");
    std::vector<std::uint8_t> bytes(image_bytes);
    for (int i = 0; i < image_count; ++i) {
        for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
        char id[33];
        // Writes the number as 32 hexadecimal digits padded with zeros, and the array's 33rd place
        // holds the closing null. The last image, i = 499, is number 500 and ends in 1f4.
        std::snprintf(id, sizeof id, "%032x", i + 1);
        if (!files::write_all(folder / "media" / (std::string(id) + ".bin"), bytes, false).ok()) std::abort();
    }
    // The buffer still holds the last image's bytes, so this file repeats them. It brings the
    // media folder to 501 files and is not a readable index.
    if (!files::write_all(folder / "media" / "library.bin", bytes, false).ok()) std::abort();
}

// Adds up file lengths, not the disk blocks they take, and folders themselves count for nothing.
std::uint64_t folder_bytes(const fs::path& folder) {
    std::uint64_t total = 0;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) total += e.file_size();
    return total;
}

}  // namespace

int main() {
    tarnwick::keep_freed_memory_for_reuse();
    char pattern[] = "/tmp/tarnwick-bench-XXXXXX";
    if (!::mkdtemp(pattern)) return 1;
    const fs::path root = pattern;
    const fs::path folder = root / "data";
    make_workspace(folder);
    make_images(folder);
    // This path must be the one build_export writes for the arguments given below, since the
    // import, unzip and the size line all read the archive from here.
    const fs::path ours = folder / "Exports" / "Tarnwick workspace 1.zip";
    const fs::path theirs = root / "theirs.zip";
    const fs::path fresh = root / "fresh";
    const std::string quoted_folder = "'" + folder.string() + "'";
    const int runs = 3;

    const double export_ms = median_ms(runs, [] {}, [&] {
        if (!transfer::build_export(folder, nullptr, {"workspace", false, false, "1"}, 1790000000)) std::abort();
    });
    // zip updates an archive that already exists, so the old one is removed before each run to
    // make it build a new one. Removing a file that is not there yet is no error.
    const auto zip_with = [&](const char* options) {
        return median_ms(runs, [&] { fs::remove(theirs); }, [&] {
            // Names the three entries to pack instead of the whole folder, which leaves out
            // Exports and the archive already written there.
            run_or_die("cd " + quoted_folder + " && zip -q -r " + options + " '" + theirs.string() + "' vault.json data media");
        });
    };
    const double zip_ms = zip_with("");
    const double zip_stored_ms = zip_with("-0");

    // Read once, outside the clock, so the import starts from bytes in memory while unzip opens
    // the file itself.
    const auto zip_bytes = files::read_all(ours).value();
    // Removing the target first means each run fills an empty place and never replaces the result
    // of the run before. Both checking the archive and writing the workspace are timed.
    const double import_ms = median_ms(runs, [&] { fs::remove_all(fresh); }, [&] {
        auto zip = transfer::read_workspace_zip(zip_bytes);
        if (!zip || !transfer::replace_workspace(fresh, *zip, "1")) std::abort();
    });
    const double unzip_ms = median_ms(runs, [&] { fs::remove_all(fresh); }, [&] {
        run_or_die("unzip -q '" + ours.string() + "' -d '" + fresh.string() + "'");
    });

    // The export was written inside the workspace folder, so its size is taken off again to show
    // the workspace alone.
    std::printf("workspace: %d invoices, %d images, %.0f MB on disk; medians of %d runs (wall time)\n", invoice_count,
                image_count, static_cast<double>(folder_bytes(folder) - fs::file_size(ours)) / 1e6, runs);
    std::printf("%-30s %8.0f ms\n", "export (build_export)", export_ms);
    // The ratio is ours over theirs: 3000 ms against 2000 ms prints 1.50, just at the target.
    std::printf("%-30s %8.0f ms   export / zip -r    = %.2f (target 1.5)\n", "zip -r", zip_ms, export_ms / zip_ms);
    std::printf("%-30s %8.0f ms   export / zip -r -0 = %.2f\n", "zip -r -0", zip_stored_ms, export_ms / zip_stored_ms);
    std::printf("%-30s %8.0f ms\n", "import (check and replace)", import_ms);
    std::printf("%-30s %8.0f ms   import / unzip     = %.2f (target 2)\n", "unzip", unzip_ms, import_ms / unzip_ms);
    fs::remove_all(root);
    return 0;
}
