// The value checks of the command line, with the exact reasons they give.
#include "bin/cli_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

namespace {

using namespace fenx;

// One text, and either the value it parses to or the exact reason it does not.
template <class Value>
struct Case {
  // The text goes to the parser exactly as written, so leading and trailing blanks are part of
  // what is being tested.
  std::string text;
  // When set, the text must parse to this value. When empty, the text must fail with `reason`;
  // cases that parse leave `reason` as the empty string, and it is not read.
  std::optional<Value> expected;
  std::string reason;
};

// Parse is any callable that takes the text and returns a result with ok(), error() and operator*.
// N is deduced from the array, so every row of the table runs. An ASSERT failure returns from this
// helper only, which skips the remaining rows but lets the test go on.
template <class Value, class Parse, size_t N>
void expect_cases(Parse parse, const Case<Value> (&cases)[N]) {
  for (const auto& c : cases) {
    auto r = parse(c.text);
    if (c.expected) {
      // ASSERT rather than EXPECT, so the result is never dereferenced after a failed parse; the
      // parser's own error is printed to show why it failed.
      ASSERT_TRUE(r.ok()) << "'" << c.text << "': " << r.error();
      EXPECT_EQ(*r, *c.expected) << "'" << c.text << "'";
    } else {
      // The reason is compared as an exact string, so any change to the wording of a message
      // breaks these rows.
      ASSERT_FALSE(r.ok()) << "'" << c.text << "'";
      EXPECT_EQ(r.error(), c.reason) << "'" << c.text << "'";
    }
  }
}

TEST(ParseSpeed, WordsAndReasons) {
  // Matching ignores surrounding blanks, tabs and newlines and ignores ASCII case, and each speed
  // has a synonym: low, normal and full. The reason quotes the trimmed, lower-cased text, so "
  // TURBO  " is reported as 'turbo'. Blanks inside the word are kept, so "fa st" fails.
  const Case<Speed> cases[] = {
      {"gentle", Speed::gentle, ""},
      {"LOW", Speed::gentle, ""},
      {"balanced", Speed::balanced, ""},
      {"Normal", Speed::balanced, ""},
      {" Fast ", Speed::fast, ""},
      {"FULL", Speed::fast, ""},
      {"\tfast\n", Speed::fast, ""},
      {"turbo", std::nullopt, "unknown speed 'turbo' (gentle|balanced|fast)"},
      {"  TURBO  ", std::nullopt, "unknown speed 'turbo' (gentle|balanced|fast)"},
      {"", std::nullopt, "unknown speed '' (gentle|balanced|fast)"},
      {"fa st", std::nullopt, "unknown speed 'fa st' (gentle|balanced|fast)"},
      // Only ASCII letters are lower-cased.
      {"F\u00c1ST", std::nullopt, "unknown speed 'f\u00c1st' (gentle|balanced|fast)"},
  };
  // Value is deduced as Speed from the table, so parse_speed is passed as a plain function.
  expect_cases(parse_speed, cases);
}

TEST(ParseF32, FormsRoundToNearestFloatOrGiveTheirReason) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::string invalid = "invalid float literal";
  // Unlike speeds, floats are not trimmed, so " 1" and "1 " fail. Out-of-range values round
  // instead of failing: 1e39 becomes infinity and 1e-50 becomes zero. Only the empty string has
  // its own reason; every other rejected form, including hex, a decimal comma and a NaN payload,
  // shares `invalid`.
  const Case<float> cases[] = {
      {"0.85", 0.85f, ""},
      {"0.9", 0.9f, ""},
      {"+1", 1.0f, ""},
      {".5", 0.5f, ""},
      {"5.", 5.0f, ""},
      {"1e-1", 0.1f, ""},
      {"-2.5E+2", -250.0f, ""},
      {"inf", inf, ""},
      {"-Infinity", -inf, ""},
      {"1e39", inf, ""},
      {"1e-50", 0.0f, ""},
      {"0", 0.0f, ""},
      {"", std::nullopt, "cannot parse float from empty string"},
      {"abc", std::nullopt, invalid},
      {" 1", std::nullopt, invalid},
      {"1 ", std::nullopt, invalid},
      {".", std::nullopt, invalid},
      {"e5", std::nullopt, invalid},
      {"1e", std::nullopt, invalid},
      {"1e+", std::nullopt, invalid},
      {"0x10", std::nullopt, invalid},
      {"1,5", std::nullopt, invalid},
      {"--1", std::nullopt, invalid},
      {"nan(1)", std::nullopt, invalid},
      {"infinit", std::nullopt, invalid},
      {"1.2.3", std::nullopt, invalid},
  };
  expect_cases(parse_f32, cases);
  // NaN compares unequal to itself, so it is checked apart.
  auto nan = parse_f32("NaN");
  // ASSERT first, so *nan is read only after a successful parse.
  ASSERT_TRUE(nan.ok());
  EXPECT_TRUE(std::isnan(*nan));
}

TEST(ParseU32, RangeAndReasons) {
  // The rows show two range checks. Text that fits a signed 64-bit integer but falls outside
  // 0..=4294967295 is echoed back in an "is not in" reason, for example -1 or 4294967296. Text
  // beyond the signed 64-bit range gets the generic too-large or too-small reason instead. "-0" is
  // accepted as 0, and a bare sign counts as an invalid digit.
  const Case<uint32_t> cases[] = {
      {"2", 2u, ""},
      {"+7", 7u, ""},
      {"-0", 0u, ""},
      {"4294967295", 4294967295u, ""},
      {"4294967296", std::nullopt, "4294967296 is not in 0..=4294967295"},
      {"-1", std::nullopt, "-1 is not in 0..=4294967295"},
      {"9223372036854775807", std::nullopt, "9223372036854775807 is not in 0..=4294967295"},
      {"9223372036854775808", std::nullopt, "number too large to fit in target type"},
      {"-9223372036854775808", std::nullopt, "-9223372036854775808 is not in 0..=4294967295"},
      {"-9223372036854775809", std::nullopt, "number too small to fit in target type"},
      {"", std::nullopt, "cannot parse integer from empty string"},
      {"-", std::nullopt, "invalid digit found in string"},
      {"+", std::nullopt, "invalid digit found in string"},
      {"12a", std::nullopt, "invalid digit found in string"},
      {" 2", std::nullopt, "invalid digit found in string"},
      {"2.0", std::nullopt, "invalid digit found in string"},
  };
  expect_cases(parse_u32, cases);
}

TEST(ParseCount, RangeAndReasons) {
  // Unlike parse_u32, a minus sign is never accepted, not even on "-0", while a leading "+" is.
  // One past UINT64_MAX overflows, and digit separators such as "_" are rejected.
  const Case<uint64_t> cases[] = {
      {"0", 0u, ""},
      {"+25", 25u, ""},
      {"18446744073709551615", UINT64_MAX, ""},
      {"18446744073709551616", std::nullopt, "number too large to fit in target type"},
      {"-1", std::nullopt, "invalid digit found in string"},
      {"-0", std::nullopt, "invalid digit found in string"},
      {"+", std::nullopt, "invalid digit found in string"},
      {"1_000", std::nullopt, "invalid digit found in string"},
      {"", std::nullopt, "cannot parse integer from empty string"},
  };
  expect_cases(parse_count, cases);
}

}  // namespace
