#include "models/speed.h"

#include <algorithm>
#include <climits>

#include "platform/process.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {
Speed g_speed = Speed::balanced;

constexpr uint64_t kUnknownProcessorCount = 4;
constexpr uint64_t kBalancedMax = 6;
constexpr uint64_t kFastMax = 8;

// "+"? digits+, within the unsigned 64-bit range.
std::optional<uint64_t> parse_thread_override(std::string_view text) {
  text = trim_unicode_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}
}  // namespace

void set_speed(Speed speed) { g_speed = speed; }
Speed current_speed() { return g_speed; }

void set_low_priority(Speed speed) {
  if (speed != Speed::fast) platform::lower_process_priority();
}

uint64_t thread_count_for(Speed speed, std::optional<std::string_view> fenx_threads,
                          unsigned logical_processors) {
  if (fenx_threads && is_valid_utf8(*fenx_threads)) {
    auto parsed = parse_thread_override(*fenx_threads);
    if (parsed && *parsed != 0) return *parsed;
  }
  uint64_t n = logical_processors == 0 ? kUnknownProcessorCount : logical_processors;
  uint64_t count = 0;
  switch (speed) {
    case Speed::gentle:
      count = n / 4;
      break;
    case Speed::fast:
      count = std::min(n, kFastMax);
      break;
    case Speed::balanced:
    default:
      count = std::min(n < 2 ? 0 : n - 2, kBalancedMax);
      break;
  }
  if (count == 0) count = 1;
  return std::min(count, n);
}

uint64_t thread_count(Speed speed) {
  auto value = platform::env_var("FENX_THREADS");
  std::optional<std::string_view> view;
  if (value) view = *value;
  return thread_count_for(speed, view, platform::logical_processor_count());
}

int session_thread_count(uint64_t count) {
  return count > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

}  // namespace fenx
