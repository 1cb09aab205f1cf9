// The protected save killed before each of its file operations: whatever moment the process ends,
// the folder still signs in and loads, each part holds its old or its new content (or is still
// missing when it is new), each daily copy holds the day's first version, and the next save
// completes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>

#include "shared/files.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

const Json stored_data = Json::parse(R"({
  "version": 2,
  "issuers": [{"id": "a", "name": "A Co"}, {"id": "b", "name": "B Ltd"}],
  "clients": [{"id": "c1", "name": "Cleo"}],
  "invoices": [
    {"id": "i1", "issuerId": "a", "number": "A-1", "status": "draft", "total": 100},
    {"id": "i2", "issuerId": "b", "number": "B-1", "status": "draft", "total": 70}
  ]
})");

// Every kind of change at once: the shared part and issuer "a" rewritten, issuer "n" added (a new
// key in vault.json before its part), issuer "b" removed (out of vault.json, then its file).
const Json saved_data = Json::parse(R"({
  "version": 2,
  "issuers": [{"id": "a", "name": "A Co"}, {"id": "n", "name": "New"}],
  "clients": [{"id": "c1", "name": "Cleo"}, {"id": "c2", "name": "Dora"}],
  "invoices": [
    {"id": "i1", "issuerId": "a", "number": "A-1", "status": "draft", "total": 120},
    {"id": "i3", "issuerId": "n", "number": "N-1", "status": "draft", "total": 10}
  ]
})");

constexpr std::string_view day = "2026-10-05";
const char* const part_names[] = {"shared", "issuer:a", "issuer:b", "issuer:n"};

class ProtectedSaveKill : public ::testing::Test {
protected:
    ProtectedSaveKill() {
        auto seeded = save_data_protected(folder, json::dump_compact(stored_data), "", *made.keys);
        if (!seeded) throw std::runtime_error(seeded.error().message);
    }
    ~ProtectedSaveKill() override { seam::reset(); }

    SignInStatePtr sign_in_ann() {
        auto state = open_vault_keys(folder, made.id_of(0), "ann-password");
        EXPECT_TRUE(state) << state.error().message;
        return state ? std::move(*state) : nullptr;
    }

    /// Key name -> canonical text of each part the folder holds, as `reader` opens it; a part
    /// that does not open is "error: <message>". A part of an issuer that vault.json no longer
    /// lists is a file the save deletes after vault.json: it is no longer part of the workspace.
    std::map<std::string, std::string> parts_on_disk(const SignInState& reader) {
        std::map<std::string, std::string> parts;
        const Json vault = load_vault(folder).value();
        const auto listed = vault_issuer_ids(vault);
        const auto verifying = vault_signing_keys(vault).value();
        for (std::string_view name : part_names) {
            if (name != "shared" && std::find(listed.begin(), listed.end(), name.substr(7)) == listed.end()) continue;
            auto part = read_data_part(folder, name, reader, verifying);
            if (!part) parts[std::string(name)] = "error: " + part.error().message;
            else if (*part) parts[std::string(name)] = json::canonical_json(**part);
        }
        return parts;
    }

    /// Each daily copy, by the key name of the part it copies, as `reader` opens it.
    std::map<std::string, std::string> daily_copies(const SignInState& reader) {
        std::map<std::string, std::string> copies;
        const auto verifying = vault_signing_keys(load_vault(folder).value()).value();
        const fs::path copy_folder = folder / "backups" / std::string(day);
        for (std::string_view name : part_names) {
            const fs::path copy = copy_folder / data_part_path(folder, name).filename();
            if (!fs::exists(copy)) continue;
            fs::create_directories(tmp / "copy" / "data");
            fs::copy_file(copy, data_part_path(tmp / "copy", name), fs::copy_options::overwrite_existing);
            auto part = read_data_part(tmp / "copy", name, reader, verifying);
            copies[std::string(name)] = part ? (*part ? json::canonical_json(**part) : "missing")
                                             : "error: " + part.error().message;
        }
        return copies;
    }

    void restore(const std::map<std::string, std::string>& files) {
        fs::remove_all(folder);
        for (const auto& [name, content] : files) write_text(folder / name, content);
    }

    TempFolder tmp;
    TestVault made = make_test_vault(tmp / "data");
    const fs::path& folder = made.folder;
};

TEST_F(ProtectedSaveKill, KillAtEveryOperationLeavesEachPartOldOrNew) {
    const std::string saved_text = json::dump_compact(saved_data);
    const auto stored_files = snapshot(folder);
    const auto old_parts = parts_on_disk(*sign_in_ann());

    auto counting = sign_in_ann();
    seam::reset();
    auto complete = save_data_protected(folder, saved_text, day, *counting);
    const std::uint64_t steps = seam::count();
    seam::reset();
    ASSERT_TRUE(complete) << complete.error().message;
    ASSERT_GT(steps, 20u);
    const auto new_parts = parts_on_disk(*sign_in_ann());
    ASSERT_EQ(new_parts.size(), 3u);   // shared, a and n; b is gone
    const std::string saved_copy = canonical_data_copy(saved_data);

    for (std::uint64_t at = 1; at <= steps + 1; ++at) {
        SCOPED_TRACE("killed before operation " + std::to_string(at));
        restore(stored_files);
        auto writer = sign_in_ann();
        ASSERT_TRUE(writer);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            seam::reset({at, seam::Fault::kill, 0});
            const bool ok = static_cast<bool>(save_data_protected(folder, saved_text, day, *writer));
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Past the last operation the save finishes and must have answered success.
        if (at > steps) ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        else ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

        auto reader = sign_in_ann();
        ASSERT_TRUE(reader);
        ASSERT_TRUE(load_data_protected(folder, *reader));
        for (const auto& [name, text] : parts_on_disk(*reader)) {
            const auto old_part = old_parts.find(name), new_part = new_parts.find(name);
            const bool is_old = old_part != old_parts.end() && old_part->second == text;
            const bool is_new = new_part != new_parts.end() && new_part->second == text;
            EXPECT_TRUE(is_old || is_new) << name << ": " << text;
        }
        // Opened with the keys from before the save: a removed issuer's key is gone afterwards.
        for (const auto& [name, text] : daily_copies(*writer)) EXPECT_EQ(text, old_parts.at(name)) << name;

        auto again = save_data_protected(folder, saved_text, day, *reader);
        ASSERT_TRUE(again) << again.error().message;
        EXPECT_EQ(parts_on_disk(*reader), new_parts);
        auto loaded = load_data_protected(folder, *reader);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(canonical_data_copy(Json::parse(*loaded)), saved_copy);
    }
}

}  // namespace
}  // namespace tarnwick::vault
