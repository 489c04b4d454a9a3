/*
 * Turns a Unix second count and its nanosecond part into a UTC RFC 3339 stamp, and stamps the
 * current time the same way. format_created_at splits the seconds into whole days and a time of
 * day, converts the days to a civil date with the chrono calendar, and returns an empty string
 * outside years 0..9999. created_at_now splits the system clock at whole seconds and passes both
 * parts to format_created_at.
 */
#include "record/created_at.h"

#include <chrono>
#include <cstdio>

namespace fenx {

namespace {
constexpr long long kMinYear = 0;
constexpr long long kMaxYear = 9999;
}  // namespace

std::string format_created_at(int64_t unix_seconds, uint32_t nanos_part) {
  using namespace std::chrono;
  // Whole days keep the arithmetic in range for any 64-bit second count
  // that can still name a four-digit year.
  constexpr int64_t kSecondsPerDay = 86400;
  int64_t day_count = unix_seconds / kSecondsPerDay;
  int64_t rest = unix_seconds % kSecondsPerDay;
  // Makes the division a floor so the time of day stays in 0..86399: -1 gives day_count -1 and
  // rest 86399, that is 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kSecondsPerDay;
    --day_count;
  }
  constexpr int64_t kDayLimit = 4000000;  // well beyond year 9999 either way
  // 4000000 days is about 10950 years, so the year range check below still decides, while the
  // conversion never sees a huge count.
  if (day_count > kDayLimit || day_count < -kDayLimit) return {};
  year_month_day ymd{sys_days{days{day_count}}};
  long long year = static_cast<int>(ymd.year());
  if (year < kMinYear || year > kMaxYear) return {};
  long long nanos = nanos_part;
  hh_mm_ss<seconds> hms{seconds{rest}};
  char buf[64];
  int n = std::snprintf(
      buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", year, static_cast<unsigned>(ymd.month()),
      static_cast<unsigned>(ymd.day()), static_cast<long long>(hms.hours().count()),
      static_cast<long long>(hms.minutes().count()), static_cast<long long>(hms.seconds().count()));
  std::string out(buf, static_cast<size_t>(n));
  if (nanos != 0) {
    char frac[16];
    // Nine digits, then trailing zeros trimmed: 500000000 becomes ".5", and 120 becomes
    // ".00000012".
    std::snprintf(frac, sizeof frac, "%09lld", nanos);
    std::string digits(frac);
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    out += '.';
    out += digits;
  }
  out += 'Z';
  return out;
}

std::string created_at_now() {
  using namespace std::chrono;
  auto since_epoch = duration_cast<nanoseconds>(system_clock::now().time_since_epoch());
  // floor rather than truncation keeps the nanosecond remainder non-negative for times before
  // 1970.
  auto secs = floor<seconds>(since_epoch);
  return format_created_at(secs.count(), static_cast<uint32_t>((since_epoch - secs).count()));
}

}  // namespace fenx
