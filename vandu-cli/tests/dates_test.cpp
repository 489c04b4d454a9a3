// Date arguments: epoch integers, calendar dates and the usage error.
#include <gtest/gtest.h>

#include "util/dates.h"

namespace vandu {
namespace {

// Example: 2024-02-29 is day 19782 since the epoch, and 19782 × 86400 = 1709164800. "2024-3-1" is
// exactly 86400 later, which shows that unpadded months and days are accepted. Surrounding blanks
// are trimmed, and the extreme int64 values are reachable.
TEST(ParseDate, ReadsIntegersAndCalendarDates) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {" 1970-01-02 ", 86400},
      {"1969-12-31", -86400},
      {"1970-01-01", 0},
      {"2024-02-29", 1709164800},
      {"2000-03-01", 951868800},
      {"2024-3-1", 1709251200},
      {"+5", 5},
      {"-17", -17},
      {"1700000000", 1700000000},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"\xE3\x80\x80"
       "42\t",
       42},
  };
  for (const auto& [text, expected] : cases) {
    auto parsed = parse_date(text);
    // The error's display text goes into the failure message, so a refused case shows why it was
    // refused.
    ASSERT_TRUE(parsed.ok()) << text << ": " << parsed.error().display();
    EXPECT_EQ(*parsed, std::optional<int64_t>(expected)) << text;
  }
}

// Absent, empty and blank-only text all succeed with no value, meaning no bound at all.
TEST(ParseDate, AbsentOrBlankIsNoBound) {
  for (const std::optional<std::string>& text : {std::optional<std::string>(), std::optional<std::string>(""),
                                                 std::optional<std::string>(" \t\xC2\xA0")}) {
    auto parsed = parse_date(text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_FALSE(parsed->has_value());
  }
}

// Each text is padded with spaces, yet the message quotes it unpadded, so the error quotes the
// trimmed text. The rejects are: impossible days, including Feb 29 in a non-leap year; month 13
// and zero parts; a sign alone; one past either int64 bound; a time part; slashes; an exponent;
// hex; an empty part; words; a signed date; and a three-digit month.
TEST(ParseDate, AnythingElseIsAUsageErrorQuotingTheTrimmedText) {
  for (const std::string text :
       {"2024-02-30", "2023-02-29", "2024-13-01", "2024-00-10", "2024-01-00", "+", "-", "9223372036854775808",
        "-9223372036854775809", "2024-01-01T00:00", "2024/01/01", "1e5", "0x10", "2024--01", "yesterday",
        "+2024-01-01", "2024-001-01"}) {
    auto parsed = parse_date("  " + text + " ");
    ASSERT_FALSE(parsed.ok()) << text;
    // Status 2 marks a usage error, unlike the status 1 failures elsewhere.
    EXPECT_EQ(parsed.error().exit_status(), 2);
    EXPECT_EQ(parsed.error().display(), "invalid date '" + text + "' (use YYYY-MM-DD or epoch)");
  }
}

}  // namespace
}  // namespace vandu
