#include "stage_b/ocr/stop_marks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "stage_b/ocr/line_ink.h"

namespace fenx {

namespace {

// Lines whose letters are lower than this many pixels are left as read.
constexpr size_t kMinLetterHeight = 10;
// Shares of the letter height (baseline to the top of the tallest letter).
// A stop mark is a blob at most kMarkWidth wide whose top lies below
// kMarkTop of the height; it is a comma when it reaches kCommaDepth below
// the baseline (at least kMinCommaDepth pixels). Across Debian's sans,
// serif and monospaced faces a comma's tail hangs 0.15 to 0.25 of the
// height below the baseline; a full stop ends on it, give or take a pixel.
constexpr float kMarkWidth = 0.4f, kMarkTop = 0.5f, kCommaDepth = 0.08f;
// A comma is at least this many times as high as wide; a full stop about
// as high as wide.
constexpr float kCommaAspect = 1.4f;
// The baseline beside a mark is measured over this many letter heights
// before it.
constexpr float kBaselineSpan = 3.0f;
constexpr int kMinCommaDepth = 2;
// How far from its place a glyph's mark is looked for, in time steps.
constexpr float kSearchSteps = 1.5f;

// For each column, the first and last inked row; -1 for an empty column.
struct ColumnInk {
  std::vector<int> top, bottom;
};

std::optional<ColumnInk> column_ink(const DecodedImage& rgb) {
  const size_t width = rgb.width;
  ColumnInk ink{std::vector<int>(width, -1), std::vector<int>(width, -1)};
  const bool measured = for_each_letter_row(rgb, [&](size_t y, const std::vector<uint8_t>& row_ink) {
    for (size_t x = 0; x < width; ++x) {
      if (!row_ink[x]) continue;
      if (ink.top[x] < 0) ink.top[x] = static_cast<int>(y);
      ink.bottom[x] = static_cast<int>(y);
    }
  });
  if (!measured) return std::nullopt;
  return ink;
}

bool is_digit(const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

int median(std::vector<int> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The glyph texts written back into the line's text, which holds them in
// order with spaces between some.
std::string rebuilt_text(const std::string& text, const std::vector<EmittedGlyph>& glyphs,
                         const std::vector<size_t>& changed) {
  std::string out = text;
  size_t at = 0, next_change = 0;
  for (size_t i = 0; i < glyphs.size() && next_change < changed.size(); ++i) {
    // Every glyph but the changed ones is found as it stands; a changed
    // one was "." before.
    const bool is_changed = changed[next_change] == i;
    const std::string& wanted = is_changed ? std::string(".") : glyphs[i].text;
    const size_t found = out.find(wanted, at);
    if (found == std::string::npos) return text;
    if (is_changed) {
      out.replace(found, wanted.size(), glyphs[i].text);
      ++next_change;
    }
    at = found + glyphs[i].text.size();
  }
  return out;
}

}  // namespace

DecodedLine restore_commas(DecodedLine line, const DecodedImage& rgb) {
  if (line.steps == 0 || line.glyphs.empty()) return line;
  bool any_stop = false;
  for (const EmittedGlyph& glyph : line.glyphs) any_stop = any_stop || glyph.text == ".";
  if (!any_stop) return line;
  const auto ink = column_ink(rgb);
  if (!ink) return line;
  std::vector<int> bottoms, tops;
  for (size_t x = 0; x < rgb.width; ++x)
    if (ink->bottom[x] >= 0) {
      bottoms.push_back(ink->bottom[x]);
      tops.push_back(ink->top[x]);
    }
  if (bottoms.empty()) return line;
  // Most inked columns belong to letters standing on the baseline; the
  // tallest letters reach the top of the line.
  const int baseline = median(bottoms);
  const int height = baseline - *std::min_element(tops.begin(), tops.end()) + 1;
  if (height < static_cast<int>(kMinLetterHeight)) return line;
  const float step_width = static_cast<float>(rgb.width) / static_cast<float>(line.steps);
  const int reach = std::max(1, static_cast<int>(kSearchSteps * step_width));
  const int width = static_cast<int>(rgb.width);
  std::vector<size_t> changed;
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    EmittedGlyph& glyph = line.glyphs[i];
    if (glyph.text != ".") continue;
    // A point between digits is a number's, whatever its mark looks like.
    if (i > 0 && i + 1 < line.glyphs.size() && is_digit(line.glyphs[i - 1].text) &&
        is_digit(line.glyphs[i + 1].text))
      continue;
    const auto place =
        static_cast<int>((static_cast<float>(glyph.first_step + glyph.last_step) / 2.0f + 0.5f) * step_width);
    // The inked column nearest the glyph's place, then the run of inked
    // columns around it: the mark.
    int nearest = -1;
    for (int d = 0; d <= reach && nearest < 0; ++d)
      for (int x : {place - d, place + d})
        if (x >= 0 && x < width && ink->bottom[static_cast<size_t>(x)] >= 0) {
          nearest = x;
          break;
        }
    if (nearest < 0) continue;
    int from = nearest, to = nearest;
    while (from > 0 && ink->bottom[static_cast<size_t>(from - 1)] >= 0) --from;
    while (to + 1 < width && ink->bottom[static_cast<size_t>(to + 1)] >= 0) ++to;
    int top = height * 2, bottom = -1;
    for (int x = from; x <= to; ++x) {
      top = std::min(top, ink->top[static_cast<size_t>(x)]);
      bottom = std::max(bottom, ink->bottom[static_cast<size_t>(x)]);
    }
    const auto h = static_cast<float>(height);
    const int mark_width = to - from + 1, mark_height = bottom - top + 1;
    if (static_cast<float>(mark_width) > kMarkWidth * h) continue;  // a letter, or merged with one
    // The baseline where the mark is: the letters just before it (a
    // straightened crop can still lean by a pixel or two along its length).
    std::vector<int> near_bottoms;
    for (int x = std::max(0, from - static_cast<int>(kBaselineSpan * h)); x < from; ++x)
      if (ink->bottom[static_cast<size_t>(x)] >= 0)
        near_bottoms.push_back(ink->bottom[static_cast<size_t>(x)]);
    const int local_baseline = near_bottoms.empty() ? baseline : median(near_bottoms);
    if (static_cast<float>(top) < static_cast<float>(local_baseline) - kMarkTop * h) continue;  // not low
    // A comma is taller than wide and hangs below the baseline; a full
    // stop is a square dot on it.
    const int depth = std::max(kMinCommaDepth, static_cast<int>(kCommaDepth * h + 0.5f));
    if (bottom - local_baseline < depth) continue;
    if (static_cast<float>(mark_height) < kCommaAspect * static_cast<float>(mark_width)) continue;
    glyph.text = ",";
    changed.push_back(i);
  }
  if (!changed.empty()) line.text = rebuilt_text(line.text, line.glyphs, changed);
  return line;
}

}  // namespace fenx
