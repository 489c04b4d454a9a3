#pragma once
// The record's created_at stamp: UTC RFC 3339 with nanoseconds only when
// the sub-second part is not zero ("2026-01-02T03:04:05.5Z").
#include <cstdint>
#include <string>

namespace fenx {

// Seconds since the Unix epoch plus the sub-second nanoseconds (0..999999999).
// Empty when the year falls outside 0..9999.
std::string format_created_at(int64_t unix_seconds, uint32_t nanos);
std::string created_at_now();

}  // namespace fenx
