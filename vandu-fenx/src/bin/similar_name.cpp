/*
 * Scores how alike two names are with the Jaro measure over raw bytes, and picks the candidate
 * that scores highest above a floor of 0.7. jaro_similarity first pairs equal bytes that lie
 * within a window of each other, then counts matched pairs that appear in a different order.
 * most_similar_name calls it once for each candidate.
 */
#include "bin/similar_name.h"

#include <algorithm>

namespace fenx {

namespace {
// Below this, a suggestion misleads more often than it helps.
constexpr double kMinSimilarity = 0.7;
}  // namespace

double jaro_similarity(std::string_view a, std::string_view b) {
  if (a.empty() && b.empty()) return 1.0;
  if (a.empty() || b.empty()) return 0.0;
  // The window is half the longer length, minus one, and never below zero. For lengths 6 and 5 it
  // is 6/2 - 1 = 2; for a single byte on either side it is 0.
  size_t window = std::max(a.size(), b.size()) / 2;
  window = window > 0 ? window - 1 : 0;
  std::vector<bool> a_matched(a.size(), false);
  std::vector<bool> b_matched(b.size(), false);
  size_t matches = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    size_t lo = i > window ? i - window : 0;
    size_t hi = std::min(b.size(), i + window + 1);
    for (size_t j = lo; j < hi; ++j) {
      // Each byte of b is matched at most once, to the first unmatched equal byte of a within the
      // window, so `matches` never exceeds either length.
      if (!b_matched[j] && a[i] == b[j]) {
        a_matched[i] = b_matched[j] = true;
        ++matches;
        break;
      }
    }
  }
  if (matches == 0) return 0.0;
  size_t transpositions = 0;
  size_t j = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    // Matched bytes of a and b are walked in order side by side. Both sides hold the same number
    // of matches, so j always finds one before running off b.
    if (!a_matched[i]) continue;
    while (!b_matched[j]) ++j;
    if (a[i] != b[j]) ++transpositions;
    ++j;
  }
  double m = static_cast<double>(matches);
  double t = static_cast<double>(transpositions) / 2.0;
  // For "martha" and "marhta": m = 6, with two out-of-order pairs, so t = 1. The score is (6/6 +
  // 6/6 + 5/6) / 3 ≈ 0.944.
  return (m / static_cast<double>(a.size()) + m / static_cast<double>(b.size()) + (m - t) / m) / 3.0;
}

std::optional<std::string_view> most_similar_name(std::string_view typed,
                                                  const std::vector<std::string_view>& candidates) {
  std::optional<std::string_view> best;
  double best_score = kMinSimilarity;
  for (std::string_view candidate : candidates) {
    double score = jaro_similarity(typed, candidate);
    // The comparison is strict, so a score of exactly 0.7 is never suggested, and on a tie the
    // earlier candidate stays.
    if (score > best_score) {
      best_score = score;
      best = candidate;
    }
  }
  return best;
}

}  // namespace fenx
