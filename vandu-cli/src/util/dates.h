#pragma once
// Date arguments of `search` (--after, --before) as Unix seconds.
#include <cstdint>
#include <optional>
#include <string>

#include "util/error.h"

namespace vandu {

// Absent or blank: no bound. Otherwise, after trimming white space: a signed
// 64-bit decimal integer taken as Unix seconds, or a calendar date
// YYYY-MM-DD read as 00:00:00 UTC of that day. Anything else is the
// ExitError status 2 "invalid date '{trimmed}' (use YYYY-MM-DD or epoch)".
Result<std::optional<int64_t>> parse_date(const std::optional<std::string>& text);

}  // namespace vandu
