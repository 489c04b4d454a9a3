#include "stage_a/user_pattern.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "stage_a/user_pattern_syntax.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Work budget of one search, in engine steps: a fixed allowance plus a
// per-byte share. Realistic rules need a few steps per byte; a pattern that
// backtracks catastrophically uses the budget up and ends with no match.
constexpr uint64_t kSearchBaseSteps = 1'000'000;
constexpr uint64_t kSearchStepsPerByte = 100;

// The wrapper adds one group around the pattern.
constexpr uint32_t kWrappedNestLimit = static_cast<uint32_t>(kUserPatternNestLimit) + 2;

uint32_t search_budget(size_t text_bytes) {
  uint64_t steps = kSearchBaseSteps + kSearchStepsPerByte * static_cast<uint64_t>(text_bytes);
  return static_cast<uint32_t>(std::min<uint64_t>(steps, std::numeric_limits<uint32_t>::max()));
}

}  // namespace

Result<UserPattern> UserPattern::compile(std::string_view pattern) {
  auto checked = Regex::compile(
      pattern,
      RegexOptions::user_pattern(kUserPatternMaxCompiledBytes, static_cast<uint32_t>(kUserPatternNestLimit)));
  if (!checked) return std::move(checked).take_error();
  if (Status syntax = check_user_pattern_syntax(pattern); !syntax) return std::move(syntax).take_error();
  // The pattern compiled on its own, so its parentheses balance and it
  // cannot reach outside the group it is placed in.
  std::string wrapped = "\\A(?s:.*?)(?:" + std::string(pattern) + ")";
  auto search = Regex::compile(wrapped, RegexOptions{false, 0, kWrappedNestLimit});
  if (!search) return std::move(search).take_error();
  return UserPattern(std::string(pattern), std::move(search).value());
}

bool UserPattern::matches(std::string_view text) const {
  if (is_valid_utf8(text)) return search_.is_match_within(text, search_budget(text.size()));
  // The anchored search cannot step over bytes that are not UTF-8, so they
  // are read as U+FFFD. Only whether the rule matches is used, never where.
  std::string readable = decode_utf8_lossy(text);
  return search_.is_match_within(readable, search_budget(readable.size()));
}

}  // namespace fenx
