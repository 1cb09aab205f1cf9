// Inputs that fuzzing found to break a rule, replayed under the normal build: each file in
// tests/fuzz/fixtures/<target>/ is named by the fault it caught, and must now pass the same rules
// the fuzz target checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../fuzz/base64_rules.hpp"
#include "shared/temp_folder.hpp"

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

}  // namespace
}  // namespace tarnwick::fuzz
