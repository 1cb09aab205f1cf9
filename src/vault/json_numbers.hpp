// The integer settings of the vault and the log ("version", "kdf", "seq") count only in their
// non-negative integer form: 1.0, -1 and "1" are not 1.
#pragma once

#include <cstdint>

#include "shared/json.hpp"

namespace tarnwick::vault {

/// True for a JSON integer that is not negative (read from text or built in memory).
inline bool is_non_negative_integer(const json::Json& value) {
    return value.is_number_unsigned() || (value.is_number_integer() && value.get<std::int64_t>() >= 0);
}

}  // namespace tarnwick::vault
