#include "util/regex_profile.h"

#include <algorithm>
#include <chrono>

namespace fenx {

namespace {

thread_local RegexProfile* current_profile = nullptr;

uint64_t now_nanoseconds() {
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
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

void set_thread_regex_profile(RegexProfile* profile) { current_profile = profile; }

RegexProfile* thread_regex_profile() { return current_profile; }

ProfiledSearch::ProfiledSearch() : profile_(current_profile) {
  if (profile_ != nullptr) start_ = now_nanoseconds();
}

void ProfiledSearch::done(const void* key, std::string_view label, size_t bytes) const {
  if (profile_ != nullptr) profile_->add(key, label, bytes, now_nanoseconds() - start_);
}

}  // namespace fenx
