#pragma once
// Checks and conversions of option values given on the command line. Each
// returns the value or the reason it was rejected, which the parser quotes
// after "invalid value '{}' for '{}': ".
#include <cstdint>
#include <string_view>

#include "models/speed.h"
#include "util/result.h"

namespace fenx {

// Trimmed, ASCII-lower-cased: gentle|low, balanced|normal, fast|full.
Result<Speed> parse_speed(std::string_view text);

// A decimal number with optional sign, fraction and exponent, or inf,
// infinity, nan in any letter case; rounded to the nearest 32-bit float.
Result<float> parse_f32(std::string_view text);

// A signed 64-bit decimal integer that must lie in 0..=4294967295.
Result<uint32_t> parse_u32(std::string_view text);

// An unsigned 64-bit decimal integer with an optional leading "+".
Result<uint64_t> parse_count(std::string_view text);

}  // namespace fenx
