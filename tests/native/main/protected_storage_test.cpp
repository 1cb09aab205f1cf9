#include <gtest/gtest.h>

#include <cerrno>
#include <thread>

#include "main/command_harness.hpp"
#include "main/sign_in_lock.hpp"
#include "main/storage.hpp"
#include "vault/activity_log.hpp"
#include "vault/keys.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"
#include "vault/vault_file.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::main {
namespace {

using namespace tarnwick::testing;
namespace seam = files::seam;

const Json seed_data = Json::parse(R"({
  "version": 2,
  "issuers": [{"id": "a", "name": "A Co"}, {"id": "b", "name": "B Ltd"}],
  "clients": [{"id": "c1", "name": "Cleo"}],
  "invoices": [
    {"id": "i1", "issuerId": "a", "number": "A-1", "status": "issued", "total": 100},
    {"id": "i2", "issuerId": "b", "number": "B-1", "status": "draft", "total": 50}
  ]
})");

// The same workspace with one issuer's invoice and a client changed: two parts to write.
Json changed_data() {
    Json data = seed_data;
    data["invoices"][0]["status"] = "paid";
    data["clients"][0]["name"] = "Cleo B";
    return data;
}

class ProtectedStorage : public CommandHarness {
protected:
    ProtectedStorage() { forget_sign_in(); }
    ~ProtectedStorage() override { forget_sign_in(); }

    static void forget_sign_in() { auto gone = lock_sign_in().take(); }

    void sign_in(std::size_t who, const char* password) {
        auto state = vault::open_vault_keys(data, made.id_of(who), password);
        ASSERT_TRUE(state) << state.error().message;
        lock_sign_in().store(std::move(*state));
    }
    std::string save(const Json& workspace, const std::string& day = "2026-10-05") {
        return run("save_data", Payload::of_json(Json{{"json", json::dump_compact(workspace)}, {"day", day}}));
    }
    // The workspace as the vault's own keys read it, in its canonical copy.
    std::string stored() {
        auto text = vault::load_data_protected(data, *made.keys);
        return text ? vault::canonical_data_copy(Json::parse(*text)) : "error: " + text.error().message;
    }
    std::vector<std::string> log_actions() {
        std::vector<std::string> out;
        const Json report = vault::read_activity_log(data, *made.keys);
        for (const Json& e : report["entries"])
            out.push_back(e["action"].get<std::string>() + " " + json::dump_compact(e["detail"]));
        return out;
    }
    // One part as stored, in canonical JSON; "missing" when its file does not exist.
    std::string part_text(const std::string& key) {
        auto keys = vault::vault_signing_keys(vault::load_vault(data).value());
        auto part = vault::read_data_part(data, key, *made.keys, keys.value());
        if (!part) return "error: " + part.error().message;
        return *part ? json::canonical_json(**part) : "missing";
    }

    TestVault made = make_test_vault(data);   // Ann admin, Ed editor of "a", Vi viewer of "b"
};

TEST_F(ProtectedStorage, SignedInLoadAndSaveGoThroughTheParts) {
    sign_in(0, "ann-password");
    EXPECT_EQ(run("load_data"), R"(json: "{\"clients\":[],\"documents\":[],\"invoices\":[],\"issuers\":[],\"persons\":[],\"version\":2}")");
    EXPECT_EQ(save(seed_data), R"(json: {"changed":["issuer:a","issuer:b","shared"],"created":[],"kept":[],"removed":[]})");
    EXPECT_FALSE(fs::exists(data / "invoices.json"));
    auto loaded = dispatch("load_data", Payload::of_json(Json::object()));
    ASSERT_TRUE(loaded);
    EXPECT_EQ(vault::canonical_data_copy(Json::parse(loaded->answer.value.get<std::string>())),
              vault::canonical_data_copy(seed_data));
    // Saving the same data again changes nothing and leaves no entry.
    EXPECT_EQ(save(seed_data), R"(json: {"changed":[],"created":[],"kept":[],"removed":[]})");
    EXPECT_EQ(log_actions(), (std::vector<std::string>{
                                 R"(data.save {"changed":["issuer:a","issuer:b","shared"],"created":[],"kept":[],"removed":[]})"}));
}

TEST_F(ProtectedStorage, EachPersonGetsTheAnswerTheirRightsGive) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save(seed_data).substr(0, 5), "json:");
    struct Row {
        const char* name;
        std::size_t who;
        const char* password;
        std::string want;
        const char* logged;   // the entry the save adds, or nullptr
    };
    const Row rows[] = {
        {"editor's paid invoice and client change", 1, "ed-password",
         R"(json: {"changed":["issuer:a","shared"],"created":[],"kept":[],"removed":[]})",
         R"(data.save {"changed":["issuer:a","shared"],"created":[],"kept":[],"removed":[]})"},
        {"viewer", 2, "vi-password", "error: You can only view this data.", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        sign_in(r.who, r.password);
        const auto before = log_actions().size();
        // An editor of "a" only sends what they loaded: the shared part and issuer "a".
        Json mine = Json::parse(Json::parse(run("load_data").substr(6)).get<std::string>());
        for (Json& invoice : mine["invoices"]) if (invoice["id"] == "i1") invoice["status"] = "paid";
        mine["clients"][0]["name"] = "Cleo B";
        EXPECT_EQ(save(mine), r.want);
        const auto after = log_actions();
        ASSERT_EQ(after.size(), before + (r.logged ? 1 : 0));
        if (r.logged) {
            EXPECT_EQ(after.back(), r.logged);
        }
    }
    EXPECT_EQ(stored(), vault::canonical_data_copy(changed_data()));
}

TEST_F(ProtectedStorage, EditorSavingAnIssuerWithoutRightIsRefusedWhole) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save(seed_data).substr(0, 5), "json:");
    sign_in(1, "ed-password");
    const auto before = snapshot(data);
    // Ed holds no key for "b": sending the whole workspace, b included, writes nothing.
    EXPECT_EQ(save(changed_data()), "error: You don't have access to one of these issuers.");
    Json without_b = changed_data();
    without_b["issuers"].erase(1);
    EXPECT_EQ(save(without_b), "error: You don't have access to one of these issuers.");
    without_b["issuers"].push_back(Json{{"id", "z"}});
    EXPECT_EQ(save(without_b), "error: Only an admin can add issuers.");
    EXPECT_EQ(snapshot(data), before);
}

// Both saves are answered; the lock lets one run after the other, so the workspace is whole
// afterwards and is exactly one of the two.
TEST_F(ProtectedStorage, TwoSavesRacing) {
    sign_in(0, "ann-password");
    ASSERT_EQ(save(seed_data).substr(0, 5), "json:");
    Json first = seed_data, second = seed_data;
    first["invoices"][0]["total"] = 1;
    second["invoices"][1]["total"] = 2;
    second["clients"].push_back(Json{{"id", "c2"}, {"name", "Dora"}});
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        std::string answers[2];
        std::thread one([&] { answers[0] = save(first); });
        std::thread two([&] { answers[1] = save(second); });
        one.join();
        two.join();
        EXPECT_TRUE(answers[0].starts_with("json: {\"changed\"")) << answers[0];
        EXPECT_TRUE(answers[1].starts_with("json: {\"changed\"")) << answers[1];
        const std::string now = stored();
        EXPECT_TRUE(now == vault::canonical_data_copy(first) || now == vault::canonical_data_copy(second)) << now;
    }
    EXPECT_EQ(vault::read_activity_log(data, *made.keys)["ok"], true);
}

// Every file operation of a save fails in turn, once and from then on. Each part is then its old
// content or its new one, the workspace still opens, and a save that could not write everything
// is never answered as done.
TEST_F(ProtectedStorage, DiskFaultAtEveryOperation) {
    sign_in(0, "ann-password");
    const fs::path copy = data.parent_path() / "seeded";
    ASSERT_EQ(save(seed_data, "").substr(0, 5), "json:");
    fs::copy(data, copy, fs::copy_options::recursive);
    const auto restore = [&] {
        fs::remove_all(data);
        fs::copy(copy, data, fs::copy_options::recursive);
    };
    std::map<std::string, std::string> old_parts, new_parts;
    for (const char* key : {"issuer:a", "issuer:b", "shared"}) old_parts[key] = part_text(key);

    // The save alone, then the whole command with its log entry.
    auto admin = vault::open_vault_keys(data, made.id_of(0), "ann-password");
    ASSERT_TRUE(admin);
    seam::reset();
    ASSERT_TRUE(vault::save_data_protected(data, json::dump_compact(changed_data()), "2026-10-05", **admin));
    const std::uint64_t save_ops = seam::count();
    for (const char* key : {"issuer:a", "issuer:b", "shared"}) new_parts[key] = part_text(key);
    restore();
    seam::reset();
    ASSERT_EQ(save(changed_data()), R"(json: {"changed":["issuer:a","shared"],"created":[],"kept":[],"removed":[]})");
    const std::uint64_t command_ops = seam::count();
    ASSERT_GT(command_ops, save_ops);
    EXPECT_NE(old_parts["issuer:a"], new_parts["issuer:a"]);
    EXPECT_EQ(old_parts["issuer:b"], new_parts["issuer:b"]);

    for (auto fault : {seam::Fault::fail_once, seam::Fault::fail_onward}) {
        for (int err : {EIO, ENOSPC}) {
            for (std::uint64_t at = 1; at <= command_ops; ++at) {
                SCOPED_TRACE("operation " + std::to_string(at) + " errno " + std::to_string(err) +
                             (fault == seam::Fault::fail_once ? " once" : " onward"));
                restore();
                seam::reset({at, fault, err});
                const std::string answer = save(changed_data());
                seam::reset();
                bool all_new = true;
                for (const auto& [key, old_text] : old_parts) {
                    const std::string now = part_text(key);
                    EXPECT_TRUE(now == old_text || now == new_parts[key]) << key << ": " << now;
                    all_new = all_new && now == new_parts[key];
                }
                EXPECT_FALSE(stored().starts_with("error: "));
                if (answer.starts_with("json: ")) {
                    EXPECT_TRUE(all_new);
                } else {
                    EXPECT_TRUE(answer.starts_with("error: ")) << answer;
                }
                // Only a failed daily copy or log entry may leave the save answered as done.
                if (fault == seam::Fault::fail_onward && at <= save_ops) {
                    EXPECT_TRUE(answer.starts_with("error: ")) << answer;
                }
            }
        }
    }
}

// An admin adding an issuer: whatever operation fails, the new issuer's part is never on disk
// unless vault.json lists the issuer (and so grants its key to the people covering it).
TEST_F(ProtectedStorage, AddedIssuerIsNeverStoredWithoutItsGrant) {
    sign_in(0, "ann-password");
    const fs::path copy = data.parent_path() / "seeded";
    ASSERT_EQ(save(seed_data, "").substr(0, 5), "json:");
    fs::copy(data, copy, fs::copy_options::recursive);
    Json with_new = seed_data;
    with_new["issuers"].push_back(Json{{"id", "n"}, {"name", "New"}});
    with_new["invoices"].push_back(Json{{"id", "i3"}, {"issuerId", "n"}, {"number", "N-1"}});
    const fs::path n_file = vault::data_part_path(data, "issuer:n");

    seam::reset();
    ASSERT_EQ(save(with_new), R"(json: {"changed":["issuer:n"],"created":["n"],"kept":[],"removed":[]})");
    const std::uint64_t ops = seam::count();
    for (std::uint64_t at = 1; at <= ops; ++at) {
        SCOPED_TRACE("operation " + std::to_string(at));
        forget_sign_in();
        fs::remove_all(data);
        fs::copy(copy, data, fs::copy_options::recursive);
        sign_in(0, "ann-password");
        seam::reset({at, seam::Fault::fail_onward, EIO});
        const std::string answer = save(with_new);
        seam::reset();
        const auto listed = vault::vault_issuer_ids(vault::load_vault(data).value());
        const bool lists_n = std::find(listed.begin(), listed.end(), "n") != listed.end();
        // The new issuer's part is written before vault.json lists it: a listed issuer always
        // has its part. A part left by a save that failed at vault.json is listed nowhere, so
        // nothing reads it, and the next save seals it anew under a fresh key.
        if (lists_n) {
            EXPECT_TRUE(fs::exists(n_file));
        }
        if (fs::exists(n_file) && !lists_n) {
            EXPECT_FALSE(answer.starts_with("json: ")) << answer;
        }
        if (answer.starts_with("json: ")) {
            EXPECT_TRUE(lists_n && fs::exists(n_file));
        }
        // A fresh sign-in of the admin opens whatever was stored.
        forget_sign_in();
        sign_in(0, "ann-password");
        EXPECT_TRUE(run("load_data").starts_with("json: ")) << run("load_data");
    }
}

}  // namespace
}  // namespace tarnwick::main
