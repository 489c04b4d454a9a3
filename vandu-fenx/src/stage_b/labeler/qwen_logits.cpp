/*
 * Scores decoder output greedily. last_logits_row checks a rank-3 logits shape against the number
 * of values and finds where the last row starts. pick_greedy_token returns the index of that row's
 * highest value. Both overloads share one scan and differ only in how a value is read: float16
 * values are widened one at a time.
 */
#include "stage_b/labeler/qwen_logits.h"

#include <limits>

#include "util/float16.h"

namespace fenx {

std::string shape_text(const std::vector<int64_t>& shape) {
  std::string out = "[";
  for (size_t i = 0; i < shape.size(); ++i) {
    if (i) out += ", ";
    out += std::to_string(shape[i]);
  }
  return out + "]";
}

Result<LogitsRow> last_logits_row(const std::vector<int64_t>& shape, size_t count) {
  constexpr size_t kLogitsRank = 3;
  if (shape.size() != kLogitsRank) return make_error("unexpected logits shape " + shape_text(shape));
  const int64_t rows = shape[1];
  const int64_t width = shape[2];
  if (rows <= 0 || width <= 0) return make_error("logits have no row to score: shape " + shape_text(shape));
  const uint64_t needed = static_cast<uint64_t>(rows) * static_cast<uint64_t>(width);
  if (needed > count)
    return make_error("logits hold " + std::to_string(count) + " values, shape " + shape_text(shape) +
                      " needs " + std::to_string(needed));
  // Example: shape [1, 7, 100] with 700 values gives offset 600 and width 100; the same shape with
  // 650 values fails above.
  return LogitsRow{static_cast<size_t>(rows - 1) * static_cast<size_t>(width), static_cast<size_t>(width)};
}

namespace {

template <class Read>
uint32_t pick_greedy(size_t width, Read read) {
  // Starting at minus infinity with a strict >, the first maximum wins ties, and a row of only
  // minus infinity or NaN leaves index 0.
  float best = -std::numeric_limits<float>::infinity();
  uint32_t best_index = 0;
  for (size_t i = 0; i < width; ++i) {
    // A comparison with NaN is false, so a NaN never replaces the best.
    const float value = read(i);
    if (value > best) {
      best = value;
      best_index = static_cast<uint32_t>(i);
    }
  }
  return best_index;
}

}  // namespace

uint32_t pick_greedy_token(const uint16_t* logits, size_t width) {
  // Each half is widened as it is read, so no float copy of the row is built.
  return pick_greedy(width, [logits](size_t i) { return half_to_float(logits[i]); });
}

uint32_t pick_greedy_token(const float* logits, size_t width) {
  return pick_greedy(width, [logits](size_t i) { return logits[i]; });
}

}  // namespace fenx
