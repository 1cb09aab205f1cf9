// The shared table of what a protected save may change (tests/fixtures/rights/save-rules.json),
// run through the real protected save: a person lacking exactly the case's need gets the change
// named in "kept", a person holding only that need does not. The page's saveNeed runs the same
// table (tests/page/engine/save-rules.test.mjs), so the two sides cannot drift apart.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shared/temp_folder.hpp"
#include "vault/rights.hpp"
#include "vault/signin.hpp"
#include "vault/test_vault.hpp"
#include "vault/workspace_parts.hpp"

namespace tarnwick::vault {
namespace {

using namespace tarnwick::testing;

struct RuleCase {
    std::string name, kind, need;
    Json stored, saved;
    bool moved = false;
};

std::vector<RuleCase> rule_cases() {
    const fs::path table = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fixtures" / "rights" /
                           "save-rules.json";
    const Json parsed = Json::parse(read_text(table));
    std::vector<RuleCase> cases;
    for (const Json& c : parsed.at("cases"))
        cases.push_back({c.at("name"), c.at("kind"), c.at("need"), c.at("stored"), c.at("saved"), c.at("moved")});
    return cases;
}

// Every right but `need` (lacking), or only `need` (holding).
Json rights_around(std::string_view need, bool holding) {
    Json rights = Json::object();
    for (std::string_view right : right_names) rights[std::string(right)] = (right == need) == holding;
    return rights;
}

// The list of the workspace a record of `kind` lives in.
std::string list_of(const std::string& kind) {
    if (kind == "invoice") return "invoices";
    if (kind == "document") return "documents";
    if (kind == "person") return "persons";
    return "clients";
}

// The workspace with the case's record as stored (`saved` false) or as saved. Invoices,
// documents and people belong to issuer "a" and move to "b"; issuer details are issuer "b"'s.
Json workspace(const RuleCase& c, bool saved) {
    const Json& record = saved ? c.saved : c.stored;
    Json data{{"version", 2},
              {"issuers", Json::array({Json{{"id", "a"}, {"name", "A Co"}}})},
              {"clients", Json::array()},
              {"invoices", Json::array()}};
    if (c.kind == "issuer") {
        if (!record.is_null()) data["issuers"].push_back(record);
    } else if (c.kind == "languages") {
        if (!record.is_null()) data["languages"] = record;
    } else if (!record.is_null()) {
        Json placed = record;
        if (c.kind != "client") placed["issuerId"] = saved && c.moved ? "b" : "a";
        data[list_of(c.kind)].push_back(std::move(placed));
    }
    if (c.kind != "issuer") data["issuers"].push_back(Json{{"id", "b"}, {"name", "B Ltd"}});
    return data;
}

// The "kept" list of a save of the case by a person given `rights` (an admin when null).
std::string kept_after_save(const RuleCase& c, const fs::path& folder, const Json& rights) {
    const bool admin = rights.is_null();
    TestVault made = make_test_vault(
        folder, {{"Ann", "admin", "all", nullptr, "ann-password"},
                 {"Pat", admin ? "admin" : "editor", admin ? Json("all") : Json::array({"a", "b"}), rights, "pat-pw"}});
    if (auto seeded = save_data_protected(folder, json::dump_compact(workspace(c, false)), "", *made.keys); !seeded)
        return "error: " + seeded.error().message;
    auto state = open_vault_keys(folder, made.id_of(1), "pat-pw");
    if (!state) return "error: " + state.error().message;
    auto out = save_data_protected(folder, json::dump_compact(workspace(c, true)), "", **state);
    if (!out) return "error: " + out.error().message;
    return json::dump_compact(Json(out->kept));
}

TEST(SaveRules, EveryCaseOfTheSharedTableHoldsInTheProtectedSave) {
    const std::vector<RuleCase> cases = rule_cases();
    ASSERT_GT(cases.size(), 30u);
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.name + " (needs \"" + c.need + "\")");
        TempFolder tmp;
        if (c.need.empty()) {
            EXPECT_EQ(kept_after_save(c, tmp / "none", rights_around("", true)), "[]");
            continue;
        }
        const bool admin_only = c.need == "admin";
        const std::string refused = kept_after_save(c, tmp / "lacks", rights_around(admin_only ? "" : c.need, false));
        EXPECT_TRUE(refused.starts_with("[\"") && refused.find("\",\"") == std::string::npos)
            << "one change kept: " << refused;
        const std::string allowed = kept_after_save(c, tmp / "holds", admin_only ? Json() : rights_around(c.need, true));
        EXPECT_EQ(allowed, "[]");
    }
}

}  // namespace
}  // namespace tarnwick::vault
