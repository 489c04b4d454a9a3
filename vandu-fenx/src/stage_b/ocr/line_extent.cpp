#include "stage_b/ocr/line_extent.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace fenx {

namespace {

constexpr size_t kRgbChannels = 3;
// Only rectangles turned by less than this (radians) are grown: screen
// text is upright, and a turned line's ends are not along the columns.
constexpr float kMaxTurn = 0.02f;
// Ink is looked for in the rows between these shares of the rectangle's
// height, measured from its top: the detector's rectangle holds a margin
// above and below the letters, where a neighbouring line's descenders or
// ascenders can reach in.
constexpr float kBandTop = 0.2f, kBandBottom = 0.8f;
// An inked column continues the line when it lies within this share of the
// rectangle's height of the line's last inked column: wider than the gap
// before a full stop or beside a bracket, narrower than the gap between
// table cells or columns.
constexpr float kLetterGap = 0.45f;
// The background kept beyond the last inked column, as a share of the
// rectangle's height.
constexpr float kEndMargin = 0.15f;
// A column inked along this share of the rectangle's height is a rule,
// which ends a line.
constexpr float kRuleShare = 0.9f;
// Below this contrast between ink and background nothing is grown.
constexpr int kMinContrast = 40;

int brightness(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

struct Span {
  int left, top, right, bottom;  // right and bottom exclusive
};

// What counts as ink in the rectangle: the levels at least half its
// contrast away from its commonest level.
struct InkLevels {
  int background = 0, step = 0;
  bool usable = false;
};

InkLevels ink_levels(const DecodedImage& rgb, const Span& box) {
  std::array<size_t, 256> histogram{};
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      ++histogram[brightness(rgb.pixels.data() + (static_cast<size_t>(y) * rgb.width + x) * kRgbChannels)];
  InkLevels levels;
  levels.background =
      static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  int contrast = 0;
  for (size_t level = 0; level < histogram.size(); ++level)
    if (histogram[level])
      contrast = std::max(contrast, std::abs(static_cast<int>(level) - levels.background));
  levels.step = (contrast + 1) / 2;
  levels.usable = contrast >= kMinContrast;
  return levels;
}

// How many pixels of column x in rows [top, bottom) are ink.
int inked_rows(const DecodedImage& rgb, const InkLevels& levels, int x, int top, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y) {
    const int level = brightness(rgb.pixels.data() + (static_cast<size_t>(y) * rgb.width + x) * kRgbChannels);
    count += std::abs(level - levels.background) >= levels.step ? 1 : 0;
  }
  return count;
}

// Whether column x lies inside another line's rectangle that shares rows
// with the band.
bool inside_other(const std::vector<Span>& others, int x, int top, int bottom) {
  for (const Span& o : others)
    if (x >= o.left && x < o.right && o.top < bottom && top < o.bottom) return true;
  return false;
}

Span upright_span(const RotatedRect& rect) {
  return {static_cast<int>(std::floor(rect.cx - rect.width / 2.0f)),
          static_cast<int>(std::floor(rect.cy - rect.height / 2.0f)),
          static_cast<int>(std::ceil(rect.cx + rect.width / 2.0f)),
          static_cast<int>(std::ceil(rect.cy + rect.height / 2.0f))};
}

}  // namespace

RotatedRect grow_to_line_ink(const DecodedImage& rgb, const std::vector<RotatedRect>& lines, size_t index) {
  const RotatedRect& rect = lines[index];
  if (std::fabs(rect.angle) >= kMaxTurn || rgb.layout != PixelLayout::rgb8 || rgb.width == 0 ||
      rgb.height == 0 || rgb.pixels.size() < static_cast<size_t>(rgb.width) * rgb.height * kRgbChannels)
    return rect;
  const int width = static_cast<int>(rgb.width), height = static_cast<int>(rgb.height);
  Span box = upright_span(rect);
  box.left = std::clamp(box.left, 0, width);
  box.right = std::clamp(box.right, 0, width);
  box.top = std::clamp(box.top, 0, height);
  box.bottom = std::clamp(box.bottom, 0, height);
  if (box.left >= box.right || box.top >= box.bottom) return rect;
  const InkLevels levels = ink_levels(rgb, box);
  if (!levels.usable) return rect;
  const float h = rect.height;
  const int band_top =
      std::clamp(static_cast<int>(std::lround(rect.cy - h / 2.0f + kBandTop * h)), 0, height);
  const int band_bottom =
      std::clamp(static_cast<int>(std::lround(rect.cy - h / 2.0f + kBandBottom * h)), 0, height);
  if (band_top >= band_bottom) return rect;
  const int reach = std::max(2, static_cast<int>(std::lround(kLetterGap * h)));
  const int margin = std::max(1, static_cast<int>(std::lround(kEndMargin * h)));
  std::vector<Span> other_spans;
  for (size_t i = 0; i < lines.size(); ++i)
    if (i != index) other_spans.push_back(upright_span(lines[i]));
  // A rule runs the rectangle's whole height, past the letters' band.
  const int box_height = box.bottom - box.top;
  const auto inked = [&](int x) {
    if (inked_rows(rgb, levels, x, band_top, band_bottom) == 0) return false;
    const int count = inked_rows(rgb, levels, x, box.top, box.bottom);
    return static_cast<float>(count) < kRuleShare * static_cast<float>(box_height);
  };
  // From the last inked column inside the rectangle at one end outwards:
  // the last inked column that continues the line, and the first column
  // the margin may not pass (another line's rectangle, or the image edge).
  struct Reach {
    int last_ink = -1, stop = 0;
  };
  const auto grow = [&](int from, int limit, int direction) {
    Reach found{-1, limit};
    for (int x = from; x != limit; x += direction) {
      if (inside_other(other_spans, x, band_top, band_bottom)) {
        found.stop = x;
        break;
      }
      if (found.last_ink >= 0 && std::abs(x - found.last_ink) > reach) break;
      if (inked(x)) found.last_ink = x;
    }
    return found;
  };
  // Scanning starts at the rectangle's own last inked column near its edge.
  int inner_right = -1, inner_left = -1;
  for (int x = box.right - 1; x >= box.left && inner_right < 0; --x)
    if (inked(x)) inner_right = x;
  for (int x = box.left; x < box.right && inner_left < 0; ++x)
    if (inked(x)) inner_left = x;
  if (inner_right < 0) return rect;
  int right = box.right, left = box.left;
  if (const Reach found = grow(inner_right, width, 1); found.last_ink + 1 + margin > right)
    right = std::max(right, std::min(found.stop, found.last_ink + 1 + margin));
  if (const Reach found = grow(inner_left, -1, -1); found.last_ink - margin < left)
    left = std::min(left, std::max(found.stop + 1, found.last_ink - margin));
  if (right == box.right && left == box.left) return rect;
  RotatedRect grown = rect;
  const float new_left = std::min(rect.cx - rect.width / 2.0f, static_cast<float>(left));
  const float new_right = std::max(rect.cx + rect.width / 2.0f, static_cast<float>(right));
  grown.cx = (new_left + new_right) / 2.0f;
  grown.width = new_right - new_left;
  return grown;
}

}  // namespace fenx
