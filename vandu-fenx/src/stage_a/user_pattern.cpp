#include "stage_a/user_pattern.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "stage_a/user_pattern_syntax.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

// Work budget of one backtracking search, in engine steps: a fixed allowance
// plus a per-byte share. Realistic rules need a few steps per byte.
constexpr uint64_t kSearchBaseSteps = 1'000'000;
constexpr uint64_t kSearchStepsPerByte = 100;

// The wrapper adds one group around the pattern.
constexpr uint32_t kWrappedNestLimit = static_cast<uint32_t>(kUserPatternNestLimit) + 2;

// The linear-time engine takes a 32-bit length.
constexpr size_t kLinearMaxTextBytes = std::numeric_limits<unsigned>::max();

uint32_t search_budget(size_t text_bytes) {
  uint64_t steps = kSearchBaseSteps + kSearchStepsPerByte * static_cast<uint64_t>(text_bytes);
  return static_cast<uint32_t>(std::min<uint64_t>(steps, std::numeric_limits<uint32_t>::max()));
}

bool all_ascii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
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
  UserPattern compiled(std::string(pattern), std::move(search).value());
  compiled.ascii_ = LinearRegex::compile(pattern, LinearMode::ascii);
  compiled.unicode_ = LinearRegex::compile(pattern, LinearMode::unicode);
  compiled.end_anchor_ = ends_only_dollar_sensitive(pattern);
  return compiled;
}

const LinearRegex* UserPattern::linear_for(std::string_view text, bool ascii) const {
  if (text.size() > kLinearMaxTextBytes) return nullptr;
  if (end_anchor_ && !text.empty() && text.back() == '\n') return nullptr;
  // An all-ASCII text is valid UTF-8 too, so the Unicode form serves it when
  // the byte form could not be built.
  if (ascii && ascii_) return &*ascii_;
  return unicode_ ? &*unicode_ : nullptr;
}

SearchOutcome UserPattern::search(std::string_view text) const {
  const bool ascii = all_ascii(text);
  if (ascii || is_valid_utf8(text)) {
    if (const LinearRegex* linear = linear_for(text, ascii))
      return linear->matches(text) ? SearchOutcome::match : SearchOutcome::no_match;
    return search_.search_within(text, search_budget(text.size()));
  }
  // Bytes that are not UTF-8 are read as U+FFFD, so that no match stops at
  // them. Only whether the rule matches is used, never where.
  const std::string readable = decode_utf8_lossy(text);
  if (const LinearRegex* linear = linear_for(readable, false))
    return linear->matches(readable) ? SearchOutcome::match : SearchOutcome::no_match;
  return search_.search_within(readable, search_budget(readable.size()));
}

}  // namespace fenx
