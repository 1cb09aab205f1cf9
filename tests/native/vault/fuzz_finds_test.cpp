// Inputs that fuzzing found to break a rule, replayed under the normal build: each file in
// tests/fuzz/fixtures/<target>/ is named by the fault it caught, and must now pass the same rules
// the fuzz target checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/base64_rules.hpp"
#include "shared/json.hpp"
#include "shared/temp_folder.hpp"
#include "vault/vault_file.hpp"

namespace tarnwick::fuzz {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> finds_of(std::string_view target) {
    const fs::path folder = fs::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "fixtures" / target;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    return files;
}

TEST(FuzzFinds, Base64ReadersAgreeOnEveryFind) {
    const auto files = finds_of("base64");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        const auto problem = base64_problem(testing::read_text(file));
        EXPECT_FALSE(problem.has_value()) << *problem;
    }
}

// The vault_json target's rules: a refused vault.json gets one of the loader's sentences, and every
// person an accepted one lists can be found by id. A person with the recovery entry's id loaded,
// and could then never be found.
TEST(FuzzFinds, VaultJsonFindsAreRefusedOrEveryPersonIsFound) {
    const auto files = finds_of("vault_json");
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        testing::TempFolder tmp;
        testing::write_text(tmp / "vault.json", testing::read_text(file));
        auto vault = vault::load_vault(tmp.path());
        if (!vault) {
            EXPECT_TRUE(vault.error().message == vault::msg::vault_damaged ||
                        vault.error().message == vault::msg::vault_newer)
                << vault.error().message;
            continue;
        }
        for (const json::Json& person : json::json_get_arr(*vault, "people")) {
            const std::string id = json::json_get_str(person, "id");
            if (!id.empty()) {
                EXPECT_NE(vault::find_person_entry(*vault, id), nullptr) << id;
            }
        }
    }
}

}  // namespace
}  // namespace tarnwick::fuzz
