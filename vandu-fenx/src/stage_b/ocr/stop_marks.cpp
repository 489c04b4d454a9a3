#include "stage_b/ocr/stop_marks.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "stage_b/ocr/line_ink.h"

namespace fenx {

namespace {

// How far from its place a glyph's mark is looked for, in time steps.
constexpr float kSearchSteps = 1.5f;
// The letters' band is measured on the row profile of the ink within this
// many line heights either side of the mark: rows inked at least
// kBandShare of the busiest row's count hold the letters' main bodies
// (descenders, ascenders and the marks themselves are sparse).
constexpr int kProfileSpan = 5;
constexpr float kBandShare = 0.35f;
// Shares of the x-height (the band's height). A stop mark rises at most
// kMaxRise above the baseline and is at most kMaxWidth wide; anything
// higher or wider is a letter or a mark merged with one. It is a comma when
// it hangs at least kCommaDepth below the baseline, and never less than
// kMinCommaDepth pixels. Across Debian's sans, serif, narrow and monospaced
// faces from 11 to 34 px, a full stop ends within a pixel of the baseline
// and a comma's tail hangs 0.07 to 0.4 of the x-height below it.
constexpr float kMaxRise = 0.5f, kMaxWidth = 0.5f, kCommaDepth = 0.07f;
constexpr int kMinCommaDepth = 2;
// Bands lower than this many pixels are not measured.
constexpr int kMinBandHeight = 8;

struct InkMask {
  size_t width = 0, height = 0;
  std::vector<uint8_t> on;       // row by row
  std::vector<int> top, bottom;  // per column: first and last inked row, -1 when empty
};

std::optional<InkMask> ink_mask(const DecodedImage& rgb) {
  InkMask mask;
  mask.width = rgb.width;
  mask.height = rgb.height;
  mask.on.assign(mask.width * mask.height, 0);
  mask.top.assign(mask.width, -1);
  mask.bottom.assign(mask.width, -1);
  const bool measured = for_each_letter_row(rgb, [&](size_t y, const std::vector<uint8_t>& row_ink) {
    for (size_t x = 0; x < mask.width; ++x) {
      if (!row_ink[x]) continue;
      mask.on[y * mask.width + x] = 1;
      if (mask.top[x] < 0) mask.top[x] = static_cast<int>(y);
      mask.bottom[x] = static_cast<int>(y);
    }
  });
  if (!measured) return std::nullopt;
  return mask;
}

// The rows of the letters' main bodies around columns [from, to]: the
// x-height band, from its top row to the baseline.
struct Band {
  int top = 0, baseline = 0;
};

std::optional<Band> letter_band(const InkMask& mask, int from, int to) {
  // The profile leaves out the columns of the mark itself.
  const int width = static_cast<int>(mask.width), height = static_cast<int>(mask.height);
  std::vector<int> profile(mask.height, 0);
  const int span = kProfileSpan * height;
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = mask.on.data() + static_cast<size_t>(y) * mask.width;
    for (int x = std::max(0, from - span); x < std::min(width, to + 1 + span); ++x)
      if (x < from || x > to) profile[static_cast<size_t>(y)] += row[x];
  }
  const int peak = *std::max_element(profile.begin(), profile.end());
  if (peak == 0) return std::nullopt;
  Band band{-1, -1};
  for (int y = 0; y < height; ++y)
    if (static_cast<float>(profile[static_cast<size_t>(y)]) >= kBandShare * static_cast<float>(peak)) {
      if (band.top < 0) band.top = y;
      band.baseline = y;
    }
  if (band.baseline - band.top + 1 < kMinBandHeight) return std::nullopt;
  return band;
}

// The bounding box of the 8-connected blob of ink holding (x, y).
struct Blob {
  int left, top, right, bottom;  // inclusive
};

Blob blob_at(const InkMask& mask, int x, int y) {
  Blob blob{x, y, x, y};
  const int width = static_cast<int>(mask.width), height = static_cast<int>(mask.height);
  std::vector<uint8_t> seen(mask.on.size(), 0);
  std::vector<std::pair<int, int>> pending{{x, y}};
  seen[static_cast<size_t>(y) * mask.width + static_cast<size_t>(x)] = 1;
  while (!pending.empty()) {
    const auto [px, py] = pending.back();
    pending.pop_back();
    blob.left = std::min(blob.left, px);
    blob.right = std::max(blob.right, px);
    blob.top = std::min(blob.top, py);
    blob.bottom = std::max(blob.bottom, py);
    for (int ny = std::max(0, py - 1); ny <= std::min(height - 1, py + 1); ++ny)
      for (int nx = std::max(0, px - 1); nx <= std::min(width - 1, px + 1); ++nx) {
        const size_t at = static_cast<size_t>(ny) * mask.width + static_cast<size_t>(nx);
        if (!mask.on[at] || seen[at]) continue;
        seen[at] = 1;
        pending.emplace_back(nx, ny);
      }
  }
  return blob;
}

bool is_digit(const std::string& text) { return text.size() == 1 && text[0] >= '0' && text[0] <= '9'; }

}  // namespace

DecodedLine restore_commas(DecodedLine line, const DecodedImage& rgb) {
  if (line.steps == 0 || line.glyphs.empty()) return line;
  bool any_stop = false;
  for (const EmittedGlyph& glyph : line.glyphs) any_stop = any_stop || glyph.text == ".";
  if (!any_stop) return line;
  const auto mask = ink_mask(rgb);
  if (!mask) return line;
  const int width = static_cast<int>(mask->width), height = static_cast<int>(mask->height);
  const float step_width = static_cast<float>(rgb.width) / static_cast<float>(line.steps);
  const int reach = std::max(1, static_cast<int>(kSearchSteps * step_width));
  for (size_t i = 0; i < line.glyphs.size(); ++i) {
    const EmittedGlyph& glyph = line.glyphs[i];
    if (glyph.text != ".") continue;
    // A point between digits is a number's, whatever its mark looks like.
    if (i > 0 && i + 1 < line.glyphs.size() && is_digit(line.glyphs[i - 1].text) &&
        is_digit(line.glyphs[i + 1].text))
      continue;
    const auto place =
        static_cast<int>((static_cast<float>(glyph.first_step + glyph.last_step) / 2.0f + 0.5f) * step_width);
    // The inked column nearest the glyph's place.
    int nearest = -1;
    for (int d = 0; d <= reach && nearest < 0; ++d)
      for (int x : {place - d, place + d})
        if (x >= 0 && x < width && mask->bottom[static_cast<size_t>(x)] >= 0) {
          nearest = x;
          break;
        }
    if (nearest < 0) continue;
    const std::optional<Band> band = letter_band(*mask, nearest, nearest);
    if (!band) continue;
    // The mark is the blob of ink nearest the baseline in that column,
    // whole: a comma next to a letter's descender shares columns with it.
    int seed_row = -1;
    for (int y = 0; y < height; ++y)
      if (mask->on[static_cast<size_t>(y) * mask->width + static_cast<size_t>(nearest)] &&
          (seed_row < 0 || std::abs(y - band->baseline) < std::abs(seed_row - band->baseline)))
        seed_row = y;
    const Blob mark = blob_at(*mask, nearest, seed_row);
    const int from = mark.left, to = mark.right, top = mark.top, bottom = mark.bottom;
    const int x_height = band->baseline - band->top + 1;
    const auto x = static_cast<float>(x_height);
    // Higher or wider than a stop mark: a letter, or a mark merged with one.
    // A blob wholly below the baseline is no mark either.
    if (static_cast<float>(band->baseline - top) > kMaxRise * x || top > band->baseline) continue;
    if (static_cast<float>(to - from + 1) > kMaxWidth * x) continue;
    // A comma's tail hangs below the baseline; a full stop sits on it.
    const int depth = bottom - band->baseline;
    if (depth < kMinCommaDepth || static_cast<float>(depth) < kCommaDepth * x) continue;
    replace_glyph(line, i, ",");
  }
  return line;
}

}  // namespace fenx
