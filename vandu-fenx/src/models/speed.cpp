/*
 * Turns the chosen speed into a process priority, thread counts for inference and OCR, and OpenMP
 * environment settings for OCR. A valid FENX_THREADS overrides every count; otherwise the count
 * comes from the speed and the number of logical processors. The speed itself is kept in a
 * process-wide variable that set_speed writes and current_speed reads. The environment setup only
 * fills in variables the user has not already set.
 */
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
// Turns of the OpenMP runtime's wait loop before an idle worker sleeps (see
// openmp_environment); of 1,000, 10,000 and 30,000 this one read the OCR set
// fastest, alone and beside other work.
constexpr uint64_t kIdleWorkerSpins = 10'000;

// "+"? digits+, within the unsigned 64-bit range.
std::optional<uint64_t> parse_thread_override(std::string_view text) {
  // Accepts one optional plus sign followed by decimal digits, after trimming Unicode space: "+12"
  // gives 12, while "-3", "1e3", "+" or an empty string give nothing.
  text = trim_unicode_space(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    uint64_t digit = static_cast<uint64_t>(c - '0');
    // Rejects the value before multiplying when the next digit would pass UINT64_MAX, so
    // 18446744073709551616 gives nothing instead of wrapping.
    if (value > (UINT64_MAX - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return value;
}

std::optional<uint64_t> valid_override(std::optional<std::string_view> fenx_threads) {
  // Invalid UTF-8 and a value of zero are both treated as if FENX_THREADS were unset.
  if (!fenx_threads || !is_valid_utf8(*fenx_threads)) return std::nullopt;
  auto parsed = parse_thread_override(*fenx_threads);
  if (!parsed || *parsed == 0) return std::nullopt;
  return parsed;
}

// The rule applied to this process's FENX_THREADS and processors.
uint64_t for_this_process(uint64_t (*rule)(Speed, std::optional<std::string_view>, unsigned), Speed speed) {
  auto value = platform::env_var("FENX_THREADS");
  std::optional<std::string_view> view;
  if (value) view = *value;
  return rule(speed, view, platform::logical_processor_count());
}
}  // namespace

void set_speed(Speed speed) { g_speed = speed; }
Speed current_speed() { return g_speed; }

void set_low_priority(Speed speed) {
  // Every speed except fast lowers the priority.
  if (speed != Speed::fast) platform::lower_process_priority();
}

uint64_t thread_count_for(Speed speed, std::optional<std::string_view> fenx_threads,
                          unsigned logical_processors) {
  // With 8 logical processors, gentle gives 8/4 = 2, fast gives min(8, 8) = 8 and balanced gives
  // min(8-2, 6) = 6. With 2 processors, gentle and balanced both come to 0 and are raised to 1. A
  // valid override is returned as is, even above the processor count.
  if (auto chosen = valid_override(fenx_threads)) return *chosen;
  // A processor count of 0 means unknown, and 4 is assumed.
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

uint64_t thread_count(Speed speed) { return for_this_process(thread_count_for, speed); }

uint64_t ocr_thread_count_for(Speed speed, std::optional<std::string_view> fenx_threads,
                              unsigned logical_processors) {
  if (auto chosen = valid_override(fenx_threads)) return *chosen;
  // The override skips the OCR cap; otherwise the speed's count is capped at kOcrThreads.
  return std::min(thread_count_for(speed, std::nullopt, logical_processors), kOcrThreads);
}

uint64_t ocr_thread_count(Speed speed) { return for_this_process(ocr_thread_count_for, speed); }

// GOMP_SPINCOUNT names OMP_WAIT_POLICY as the variable that decides it, so a wait policy the user
// has set keeps the spin count unset.
std::vector<EnvSetting> openmp_environment(uint64_t threads) {
  return {{"OMP_THREAD_LIMIT", std::to_string(threads)},
          {"GOMP_SPINCOUNT", std::to_string(kIdleWorkerSpins), "OMP_WAIT_POLICY"}};
}

void prepare_openmp_environment(Speed speed) {
  for (const EnvSetting& setting : openmp_environment(ocr_thread_count(speed))) {
    // A variable already set is left as the user set it, and so is one whose deciding variable is
    // set.
    const bool chosen = platform::env_var(setting.name) ||
                        (setting.decided_by != nullptr && platform::env_var(setting.decided_by));
    if (!chosen) platform::set_env_var(setting.name, setting.value);
  }
}

int session_thread_count(uint64_t count) {
  // Clamps the count to the int range, so any count above INT_MAX becomes INT_MAX.
  return count > static_cast<uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(count);
}

}  // namespace fenx
