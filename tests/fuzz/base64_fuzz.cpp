// The strict base64 reader of the vault and its twin for secrets (rules in base64_rules.hpp).
#include <cstddef>
#include <cstdint>

#include "base64_rules.hpp"
#include "fuzz_support.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto problem = tarnwick::fuzz::base64_problem(tarnwick::fuzz::as_text(data, size));
    if (problem) tarnwick::fuzz::check(false, std::string(*problem).c_str());
    return 0;
}
