/*
 * Tests the text form of a creation time: a UTC timestamp with a 'T' and a trailing 'Z',
 * nanoseconds shown only when non-zero and with trailing zeros removed, and empty text for years
 * outside 0001 to 9999. at builds the seconds from a civil date, and the last test checks only the
 * shape of the current time.
 */
#include "record/created_at.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <string>

namespace {

using namespace std::chrono;

// Converts a civil date through chrono's sys_days into seconds since the Unix epoch; the
// nanoseconds go to the formatter separately.
std::string at(int y, unsigned m, unsigned d, int hh, int mm, int ss, uint32_t ns) {
  auto secs =
      sys_days{year{y} / month{m} / day{d}}.time_since_epoch() + hours{hh} + minutes{mm} + seconds{ss};
  return fenx::format_created_at(duration_cast<seconds>(secs).count(), ns);
}

TEST(CreatedAt, FractionOnlyWhenNotZeroWithTrailingZerosRemoved) {
  struct Case {
    std::string t;
    const char* expected;
  } cases[] = {
      {at(2026, 1, 2, 3, 4, 5, 0), "2026-01-02T03:04:05Z"},
      {at(2026, 1, 2, 3, 4, 5, 500000000), "2026-01-02T03:04:05.5Z"},
      {at(2026, 12, 31, 23, 59, 59, 1), "2026-12-31T23:59:59.000000001Z"},
      {at(1970, 1, 1, 0, 0, 0, 123456780), "1970-01-01T00:00:00.12345678Z"},
      {at(1, 3, 1, 0, 0, 0, 0), "0001-03-01T00:00:00Z"},
  };
  // A fraction of 1 ns keeps all nine digits, while 123456780 loses only its final zero.
  for (const auto& c : cases) EXPECT_EQ(c.t, c.expected);
}

TEST(CreatedAt, YearsOutsideFourDigitsGiveEmptyText) {
  EXPECT_EQ((at(10000, 1, 1, 0, 0, 0, 0)), "");
  EXPECT_EQ((at(-1, 12, 31, 0, 0, 0, 0)), "");
  // The int64 extremes must give empty text rather than overflow in the date conversion.
  EXPECT_EQ(fenx::format_created_at(INT64_MAX, 0), "");
  EXPECT_EQ(fenx::format_created_at(INT64_MIN, 0), "");
  EXPECT_EQ((at(9999, 12, 31, 23, 59, 59, 999999999)), "9999-12-31T23:59:59.999999999Z");
}

TEST(CreatedAt, NowIsWellFormed) {
  auto s = fenx::created_at_now();
  // "YYYY-MM-DDThh:mm:ssZ" is 20 characters, the shortest valid form.
  ASSERT_GE(s.size(), 20u);
  EXPECT_EQ(s[4], '-');
  EXPECT_EQ(s[10], 'T');
  EXPECT_EQ(s.back(), 'Z');
}

}  // namespace
