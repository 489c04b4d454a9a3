#include "stage_b/ocr/ppocr_lines.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "tokenizer/unicode_chars.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr float kRecognitionHeight = 48.0f;
constexpr uint32_t kMinRecognitionWidth = 8;
constexpr uint32_t kMaxRecognitionWidth = 2400;
constexpr size_t kBlankClass = 0;
constexpr int64_t kSameRowPixels = 25;
constexpr float kMinLineScore = 0.5f;

// The first class with the highest score; NaN scores never win.
std::optional<size_t> best_class(const float* scores, size_t classes) {
  std::optional<size_t> best;
  for (size_t c = 0; c < classes; ++c) {
    if (std::isnan(scores[c])) continue;
    if (!best || scores[c] > scores[*best]) best = c;
  }
  return best;
}

bool reads_before(const PlacedLine& a, const PlacedLine& b) {
  const int64_t apart = std::llabs(static_cast<int64_t>(b.top) - a.top);
  return apart < kSameRowPixels ? a.left < b.left : a.top < b.top;
}

// A bottom-up merge sort: stable, and well defined even though the row test
// above is not transitive (which std::stable_sort does not allow).
void merge_sort(std::vector<PlacedLine>& lines) {
  std::vector<PlacedLine> buffer(lines.size());
  for (size_t width = 1; width < lines.size(); width *= 2) {
    for (size_t start = 0; start < lines.size(); start += 2 * width) {
      const size_t mid = std::min(start + width, lines.size());
      const size_t end = std::min(start + 2 * width, lines.size());
      size_t i = start, j = mid, out = start;
      while (i < mid && j < end)
        buffer[out++] = std::move(reads_before(lines[j], lines[i]) ? lines[j++] : lines[i++]);
      while (i < mid) buffer[out++] = std::move(lines[i++]);
      while (j < end) buffer[out++] = std::move(lines[j++]);
    }
    lines.swap(buffer);
  }
}

}  // namespace

std::vector<std::string> split_keys(std::string_view text) {
  std::vector<std::string> keys;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      keys.emplace_back(text.substr(start));
      return keys;
    }
    keys.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
}

uint32_t recognition_width(uint32_t crop_width, uint32_t crop_height) {
  const float scaled = std::round(static_cast<float>(crop_width) * kRecognitionHeight /
                                  static_cast<float>(std::max(crop_height, 1u)));
  if (!(scaled > static_cast<float>(kMinRecognitionWidth))) return kMinRecognitionWidth;
  if (scaled >= static_cast<float>(kMaxRecognitionWidth)) return kMaxRecognitionWidth;
  return static_cast<uint32_t>(scaled);
}

DecodedLine ctc_decode(const float* scores, size_t steps, size_t classes,
                       const std::vector<std::string>& keys) {
  DecodedLine line;
  float sum = 0.0f;
  size_t emitted = 0;
  std::optional<size_t> previous;
  for (size_t t = 0; t < steps; ++t) {
    const float* step = scores + t * classes;
    const std::optional<size_t> found = best_class(step, classes);
    if (found && *found != kBlankClass && found != previous && *found < keys.size()) {
      line.text += keys[*found];
      sum += std::clamp(step[*found], 0.0f, 1.0f);
      ++emitted;
    }
    // Blanks count as the previous class too, so that a blank between two
    // equal classes lets the second one through.
    previous = found;
  }
  line.mean_score = emitted == 0 ? 0.0f : sum / static_cast<float>(emitted);
  return line;
}

bool line_kept(const DecodedLine& line) { return line.mean_score >= kMinLineScore && !is_blank(line.text); }

void sort_reading_order(std::vector<PlacedLine>& lines) { merge_sort(lines); }

uint32_t count_words(std::string_view text) {
  uint32_t words = 0;
  bool in_word = false;
  for (size_t i = 0; i < text.size();) {
    const bool space = tok::is_whitespace(tok::next_char(text, i));
    if (!space && !in_word) ++words;
    in_word = !space;
  }
  return words;
}

}  // namespace fenx
