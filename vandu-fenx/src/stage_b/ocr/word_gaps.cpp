#include "stage_b/ocr/word_gaps.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "stage_b/ocr/line_ink.h"

namespace fenx {

namespace {

// Lines whose ink is lower than this many pixels are left as read.
constexpr size_t kMinInkHeight = 6;

// Gap widths over the ink height. Between the letters of a word, across
// Debian's sans, serif and monospaced faces at 13 to 24 px, the empty
// columns stay below about 0.3 of the ink height; between words they are
// about 0.3 to 0.45 in proportional faces and 0.6 to 0.75 in monospaced
// ones. With no word gap of the model's to go by, a gap of `add` is a word
// gap and one below `remove` is no gap at all.
struct Shares {
  float add = 0.35f;
  float remove = 0.16f;
};
// With two word gaps of the model's or more, their median m sets the
// bounds: a gap of at least add_of_words x m (and never below
// kMinAddShare) is a word gap, one below remove_of_words x m is not.
constexpr float kAddOfWords = 0.7f, kMinAddShare = 0.3f, kRemoveOfWords = 0.5f;
constexpr size_t kMinModelSpaces = 2;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

constexpr std::string_view kNoSpaceBefore = ")]}.,;:!?%'\"";
constexpr std::string_view kNoSpaceAfter = "([{$#@/\\_-'\"";

// Whether a space may be added between a glyph ending in `left` and one
// beginning with `right`: never inside a number, before a closing sign or
// after an opening one; after a full stop only before a capital.
bool may_add(char left, char right) {
  if (is_digit(left) && is_digit(right)) return false;
  if (kNoSpaceBefore.find(right) != std::string_view::npos) return false;
  if (kNoSpaceAfter.find(left) != std::string_view::npos) return false;
  if (left == '.') return is_upper(right);
  return true;
}

float median(std::vector<float> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

}  // namespace

InkGaps find_ink_gaps(const DecodedImage& rgb) {
  InkGaps gaps;
  const size_t width = rgb.width;
  std::vector<uint8_t> inked_column(width, 0);
  std::optional<size_t> first_row, last_row;
  for_each_letter_row(rgb, [&](size_t y, const std::vector<uint8_t>& row_ink) {
    if (!first_row) first_row = y;
    last_row = y;
    for (size_t x = 0; x < width; ++x) inked_column[x] |= row_ink[x];
  });
  if (!first_row) return gaps;
  gaps.ink_height = *last_row - *first_row + 1;
  // Columns [run_from, x) are empty so far; width stands for none.
  size_t run_from = width;
  bool seen_ink = false;
  for (size_t x = 0; x < width; ++x) {
    if (inked_column[x]) {
      if (run_from != width && seen_ink) gaps.runs.push_back({run_from, x});
      run_from = width;
      seen_ink = true;
    } else if (run_from == width) {
      run_from = x;
    }
  }
  return gaps;
}

std::string place_word_spaces(const DecodedLine& line, const InkGaps& gaps, size_t image_width) {
  const std::vector<EmittedGlyph>& glyphs = line.glyphs;
  if (glyphs.size() < 2 || line.steps == 0 || gaps.ink_height < kMinInkHeight) return line.text;
  const float step_width = static_cast<float>(image_width) / static_cast<float>(line.steps);
  std::vector<float> place(glyphs.size());
  for (size_t i = 0; i < glyphs.size(); ++i)
    place[i] = (static_cast<float>(glyphs[i].first_step + glyphs[i].last_step) / 2.0f + 0.5f) * step_width;
  // Each empty run belongs to the two glyphs its middle lies between.
  std::vector<float> gap(glyphs.size() - 1, 0.0f);
  const float height = static_cast<float>(gaps.ink_height);
  for (const InkGaps::Run& run : gaps.runs) {
    const float middle = static_cast<float>(run.from + run.to) / 2.0f;
    const auto after = std::upper_bound(place.begin(), place.end(), middle);
    if (after == place.begin() || after == place.end()) continue;
    const size_t i = static_cast<size_t>(after - place.begin()) - 1;
    gap[i] = std::max(gap[i], static_cast<float>(run.to - run.from) / height);
  }
  // The line's word gaps are measured where the model wrote a space, except
  // beside a full stop: in a monospaced face the stop's cell leaves half a
  // cell empty either side of it, where the model often writes a space too
  // ("com.acme" read as "com. acme"), and those gaps are no word gaps.
  std::vector<float> model_gaps;
  for (size_t i = 0; i + 1 < glyphs.size(); ++i)
    if (glyphs[i + 1].space_before && glyphs[i].text != "." && glyphs[i + 1].text != ".")
      model_gaps.push_back(gap[i]);
  Shares shares;
  if (model_gaps.size() >= kMinModelSpaces) {
    const float words = median(model_gaps);
    shares.add = std::max(kMinAddShare, kAddOfWords * words);
    shares.remove = kRemoveOfWords * words;
  }
  std::string text = glyphs.front().text;
  for (size_t i = 0; i + 1 < glyphs.size(); ++i) {
    const std::string& left = glyphs[i].text;
    const std::string& right = glyphs[i + 1].text;
    // Where no space may be added, the model's own space stands only on a
    // word gap: a full stop or a hyphen in monospaced text leaves wide
    // empty columns beside it.
    const bool open = may_add(left.back(), right.front());
    const bool space = glyphs[i + 1].space_before ? gap[i] >= (open ? shares.remove : shares.add)
                                                  : open && gap[i] >= shares.add;
    if (space) text += ' ';
    text += right;
  }
  return text;
}

}  // namespace fenx
