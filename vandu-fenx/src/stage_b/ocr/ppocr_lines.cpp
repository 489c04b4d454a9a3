#include "stage_b/ocr/ppocr_lines.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>

#include "tokenizer/unicode_chars.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr float kRecognitionHeight = 48.0f;
constexpr uint32_t kMinRecognitionWidth = 8;
constexpr uint32_t kMaxRecognitionWidth = 2400;
constexpr size_t kBlankClass = 0;
constexpr float kMinLineScore = 0.5f;
// The recogniser, trained mostly on text without spaces, often lets a word
// gap go as blanks; its space score still rises there (to 0.05 and more,
// against at most 0.02 within a word), which marks the gap.
constexpr float kSpaceEvidence = 0.04f;

// The first class with the highest score; NaN scores never win. The best
// score is kept in a local: this runs over every class of every step.
std::optional<size_t> best_class(const float* scores, size_t classes) {
  size_t best = classes;
  float best_score = 0.0f;
  for (size_t c = 0; c < classes; ++c) {
    const float score = scores[c];
    if (std::isnan(score)) continue;
    if (best == classes || score > best_score) {
      best = c;
      best_score = score;
    }
  }
  if (best == classes) return std::nullopt;
  return best;
}

// The class whose key is a single space, when the keys have one.
std::optional<size_t> space_class(const std::vector<std::string>& keys, size_t classes) {
  for (size_t c = std::min(keys.size(), classes); c-- > 1;)
    if (keys[c] == " ") return c;
  return std::nullopt;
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
  line.steps = steps;
  float sum = 0.0f;
  size_t emitted = 0;
  std::optional<size_t> previous;
  const std::optional<size_t> space = space_class(keys, classes);
  // The strongest space score since the last emitted character.
  float space_since = 0.0f;
  bool space_emitted = false;
  for (size_t t = 0; t < steps; ++t) {
    const float* step = scores + t * classes;
    const std::optional<size_t> found = best_class(step, classes);
    const bool emits = found && *found != kBlankClass && found != previous && *found < keys.size();
    if (emits) {
      const bool is_space = space && *found == *space;
      const bool gap = space && !is_space && emitted > 0 && space_since >= kSpaceEvidence &&
                       !line.text.empty() && line.text.back() != ' ';
      if (gap) line.text += ' ';
      const size_t offset = line.text.size();
      line.text += keys[*found];
      sum += std::clamp(step[*found], 0.0f, 1.0f);
      ++emitted;
      space_since = 0.0f;
      if (is_space || is_blank(keys[*found])) {
        space_emitted = true;
      } else {
        line.glyphs.push_back({keys[*found], t, t, space_emitted || gap, offset});
        space_emitted = false;
      }
    } else {
      if (found && found == previous && *found != kBlankClass && !line.glyphs.empty() &&
          line.glyphs.back().last_step + 1 == t)
        line.glyphs.back().last_step = t;
      if (space && !std::isnan(step[*space])) space_since = std::max(space_since, step[*space]);
    }
    // Blanks count as the previous class too, so that a blank between two
    // equal classes lets the second one through.
    previous = found;
  }
  line.mean_score = emitted == 0 ? 0.0f : sum / static_cast<float>(emitted);
  return line;
}

void replace_glyph(DecodedLine& line, size_t index, const std::string& text) {
  EmittedGlyph& glyph = line.glyphs[index];
  line.text.replace(glyph.offset, glyph.text.size(), text);
  const auto shift =
      static_cast<std::ptrdiff_t>(text.size()) - static_cast<std::ptrdiff_t>(glyph.text.size());
  glyph.text = text;
  for (size_t i = index + 1; i < line.glyphs.size(); ++i)
    line.glyphs[i].offset = static_cast<size_t>(static_cast<std::ptrdiff_t>(line.glyphs[i].offset) + shift);
}

bool line_kept(const DecodedLine& line) { return line.mean_score >= kMinLineScore && !is_blank(line.text); }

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
