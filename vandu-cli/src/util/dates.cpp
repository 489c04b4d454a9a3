/*
 * Turns an --after or --before argument into Unix seconds: parse_date trims it, tries
 * epoch_integer, then calendar_date, and otherwise returns a usage error. calendar_date validates
 * each field with small_number and days_in_month before days_from_civil sees them.
 */
#include "util/dates.h"

#include <charconv>
#include <string_view>

#include "util/unicode_case.h"

namespace vandu {
namespace {

constexpr int64_t kSecondsPerDay = 86400;
// Six digits keep a year below one million, so small_number cannot overflow an int and the seconds
// computed from the year stay far inside 64 bits.
constexpr std::size_t kMaxYearDigits = 6;
constexpr std::size_t kMaxMonthDayDigits = 2;

bool all_digits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// An optional sign, then ASCII digits only, within the signed 64-bit range.
std::optional<int64_t> epoch_integer(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) digits.remove_prefix(1);
  if (!all_digits(digits)) return std::nullopt;
  // from_chars takes "-" but not "+"; the range check is its own.
  const std::string_view number = text.front() == '+' ? digits : text;
  int64_t value = 0;
  // The whole string must be consumed, and from_chars reports a value outside int64_t as
  // errc::result_out_of_range.
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
  return value;
}

std::optional<int> small_number(std::string_view text, std::size_t max_digits) {
  if (!all_digits(text) || text.size() > max_digits) return std::nullopt;
  int value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  return value;
}

bool is_leap_year(int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int days_in_month(int64_t year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // month must already be 1 to 12 because kDays has no other entries; calendar_date checks the
  // range before calling.
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

// Days from 1970-01-01 to the given proleptic Gregorian date, counted in
// 400-year eras (146097 days each) starting on 1 March so that the leap day
// ends the year.
int64_t days_from_civil(int64_t year, int month, int day) {
  // Worked for 1970-01-01: shifted_year 1969, era 4, year_of_era 369, month_from_march 10,
  // day_of_year 306, day_of_era 135080, and 4 * 146097 + 135080 - 719468 is 0.
  const int64_t shifted_year = month <= 2 ? year - 1 : year;
  // Subtracting 399 makes the division round down for negative years. Parsed years are never
  // negative, so shifted_year is -1 only for January or February of year 0.
  const int64_t era = (shifted_year >= 0 ? shifted_year : shifted_year - 399) / 400;
  const int64_t year_of_era = shifted_year - era * 400;
  const int64_t month_from_march = (month + 9) % 12;
  const int64_t day_of_year = (153 * month_from_march + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  constexpr int64_t kDaysFromEraStartToEpoch = 719468;
  return era * 146097 + day_of_era - kDaysFromEraStartToEpoch;
}

std::optional<int64_t> calendar_date(std::string_view text) {
  // Fields are split at the first two dashes, and one- or two-digit months and days are accepted.
  // So "2024-1-5" parses, while "2024-01-02-03" fails because its day field holds a dash.
  const std::size_t first = text.find('-');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find('-', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const auto year = small_number(text.substr(0, first), kMaxYearDigits);
  const auto month = small_number(text.substr(first + 1, second - first - 1), kMaxMonthDayDigits);
  const auto day = small_number(text.substr(second + 1), kMaxMonthDayDigits);
  if (!year || !month || !day) return std::nullopt;
  if (*month < 1 || *month > 12 || *day < 1 || *day > days_in_month(*year, *month)) return std::nullopt;
  return days_from_civil(*year, *month, *day) * kSecondsPerDay;
}

}  // namespace

Result<std::optional<int64_t>> parse_date(const std::optional<std::string>& text) {
  if (!text) return std::optional<int64_t>();
  const std::string_view trimmed = trim_unicode_space(*text);
  if (trimmed.empty()) return std::optional<int64_t>();
  // Epoch is tried first, so an all-digit text such as "2024" is 2024 seconds, not a year.
  if (const auto seconds = epoch_integer(trimmed)) return std::optional<int64_t>(*seconds);
  if (const auto seconds = calendar_date(trimmed)) return std::optional<int64_t>(*seconds);
  return exit_error(kExitUsage, "invalid date '" + std::string(trimmed) + "' (use YYYY-MM-DD or epoch)");
}

}  // namespace vandu
