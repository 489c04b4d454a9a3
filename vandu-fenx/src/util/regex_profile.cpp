#include "util/regex_profile.h"

#include <algorithm>
#include <chrono>

#if defined(__x86_64__) || defined(_M_X64)
#include <x86intrin.h>
#endif

namespace fenx {

namespace {

thread_local RegexProfile* current_profile = nullptr;

// The time stamp counter where there is one: a search of a few bytes takes
// less than a clock read, which would then weigh more than the search.
#if defined(__x86_64__) || defined(_M_X64)
uint64_t now_ticks() { return __rdtsc(); }
#else
uint64_t now_ticks() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}
#endif

// Nanoseconds per tick, measured once against the steady clock.
double nanoseconds_per_tick() {
  static const double ratio = [] {
    using Clock = std::chrono::steady_clock;
    const auto wall_start = Clock::now();
    const uint64_t ticks_start = now_ticks();
    while (Clock::now() - wall_start < std::chrono::milliseconds(20)) {
    }
    const double nanoseconds = static_cast<double>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - wall_start).count());
    return nanoseconds / static_cast<double>(now_ticks() - ticks_start);
  }();
  return ratio;
}

}  // namespace

void RegexProfile::add(const void* key, std::string_view label, size_t bytes, uint64_t nanoseconds) {
  Row& row = rows_[key];
  if (row.calls == 0) row.label = std::string(label);
  ++row.calls;
  row.bytes += bytes;
  row.nanoseconds += nanoseconds;
}

std::vector<RegexProfile::Row> RegexProfile::rows() const {
  std::vector<Row> out;
  out.reserve(rows_.size());
  for (const auto& [key, row] : rows_) out.push_back(row);
  std::sort(out.begin(), out.end(), [](const Row& a, const Row& b) { return a.nanoseconds > b.nanoseconds; });
  return out;
}

void set_thread_regex_profile(RegexProfile* profile) {
  if (profile != nullptr) nanoseconds_per_tick();
  current_profile = profile;
}

RegexProfile* thread_regex_profile() { return current_profile; }

ProfiledSearch::ProfiledSearch() : profile_(current_profile) {
  if (profile_ != nullptr) start_ = now_ticks();
}

void ProfiledSearch::done(const void* key, std::string_view label, size_t bytes) const {
  if (profile_ != nullptr)
    profile_->add(key, label, bytes,
                  static_cast<uint64_t>(static_cast<double>(now_ticks() - start_) * nanoseconds_per_tick()));
}

}  // namespace fenx
