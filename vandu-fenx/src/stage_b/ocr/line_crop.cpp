/*
 * Readies a line crop of an 8-bit RGB image for the recogniser: erase_rules paints rule rows and
 * end columns over in the background colour, and pad_line_ends copies the crop into a wider image
 * filled with that colour. Both take the background as the crop's commonest exact colour, and both
 * return the crop unchanged when usable fails. Ink in erase_rules is judged by brightness distance
 * from that background, not by colour.
 */
#include "stage_b/ocr/line_crop.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <unordered_map>

namespace fenx {

namespace {

constexpr size_t kRgbChannels = 3;
// A pixel is ink when its brightness differs from the background's by at
// least this share of the crop's contrast, and never by less than
// kMinInkStep: anti-aliased rules are faint.
constexpr float kInkShare = 0.25f;
constexpr int kMinInkStep = 24;
// A row or column inked along this share of its length is a rule.
constexpr double kRuleShare = 0.85;
// Vertical rules are looked for this many crop heights in from either end
// only: inside a line a tall stroke is a letter ("l", "|").
constexpr float kRuleEndShare = 0.5f;

using Rgb = std::array<uint8_t, kRgbChannels>;

// Integer luma with weights of 299, 587 and 114 per thousand: white gives 255, pure red (255, 0,
// 0) gives 76.
int brightness(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

// A colour replaces the best only when its count passes the best strictly, so among equally common
// colours the one that first reached that count wins.
Rgb commonest_colour(const DecodedImage& crop) {
  std::unordered_map<uint32_t, size_t> counts;
  uint32_t best = 0;
  size_t best_count = 0;
  const size_t pixels = static_cast<size_t>(crop.width) * crop.height;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* p = crop.pixels.data() + i * kRgbChannels;
    // The three channels packed into 24 bits serve as the map key and are unpacked again on
    // return.
    const uint32_t colour = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
    const size_t count = ++counts[colour];
    if (count > best_count) {
      best_count = count;
      best = colour;
    }
  }
  return {static_cast<uint8_t>(best >> 16), static_cast<uint8_t>(best >> 8), static_cast<uint8_t>(best)};
}

// Every pixel index below relies on the buffer holding at least width × height × 3 bytes.
bool usable(const DecodedImage& crop) {
  return crop.layout == PixelLayout::rgb8 && crop.width > 0 && crop.height > 0 &&
         crop.pixels.size() >= static_cast<size_t>(crop.width) * crop.height * kRgbChannels;
}

}  // namespace

DecodedImage erase_rules(DecodedImage crop) {
  if (!usable(crop)) return crop;
  const size_t width = crop.width, height = crop.height;
  const Rgb background = commonest_colour(crop);
  const int base = brightness(background.data());
  std::vector<uint8_t> ink(width * height);
  int contrast = 0;
  for (size_t i = 0; i < ink.size(); ++i)
    contrast = std::max(contrast, std::abs(brightness(crop.pixels.data() + i * kRgbChannels) - base));
  // Example: background 240 and darkest pixel 40 give contrast 200, so step = max(24, 50) = 50; a
  // crop with contrast 10 keeps step 24, so it finds no ink at all.
  const int step =
      std::max(kMinInkStep, static_cast<int>(std::lround(kInkShare * static_cast<float>(contrast))));
  for (size_t i = 0; i < ink.size(); ++i)
    ink[i] = std::abs(brightness(crop.pixels.data() + i * kRgbChannels) - base) >= step ? 1 : 0;
  auto paint = [&](size_t x, size_t y) {
    std::copy(background.begin(), background.end(), crop.pixels.begin() + (y * width + x) * kRgbChannels);
  };
  std::vector<uint8_t> rule_row(height, 0), rule_column(width, 0);
  for (size_t y = 0; y < height; ++y) {
    size_t count = 0;
    for (size_t x = 0; x < width; ++x) count += ink[y * width + x];
    // At width 200, a row needs at least 170 ink pixels to be a rule.
    rule_row[y] = static_cast<double>(count) >= kRuleShare * static_cast<double>(width) ? 1 : 0;
  }
  // Example: height 20 gives a band of 10, so only columns 0 to 9 and the last 10 are tested; a
  // crop narrower than twice the band has every column tested.
  const auto end_band = static_cast<size_t>(std::lround(kRuleEndShare * static_cast<float>(height)));
  for (size_t x = 0; x < width; ++x) {
    if (x >= end_band && x + end_band < width) continue;
    size_t count = 0;
    for (size_t y = 0; y < height; ++y) count += ink[y * width + x];
    rule_column[x] = static_cast<double>(count) >= kRuleShare * static_cast<double>(height) ? 1 : 0;
  }
  // Rule rows and columns are judged from the ink mask made before any painting, so painting one
  // rule does not change whether another counts.
  for (size_t y = 0; y < height; ++y)
    for (size_t x = 0; x < width; ++x)
      if (rule_row[y] || rule_column[x]) paint(x, y);
  return crop;
}

DecodedImage pad_line_ends(const DecodedImage& crop, float share) {
  if (!usable(crop)) return crop;
  // Example: height 30 and share 0.25 give lround(7.5) = 8, so the crop grows by 16 columns; a
  // margin that rounds to 0 returns a copy of the crop.
  const auto margin = static_cast<uint32_t>(std::lround(share * static_cast<float>(crop.height)));
  if (margin == 0) return crop;
  const Rgb background = commonest_colour(crop);
  DecodedImage out;
  out.layout = PixelLayout::rgb8;
  out.width = crop.width + 2 * margin;
  out.height = crop.height;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * kRgbChannels);
  for (size_t i = 0; i < static_cast<size_t>(out.width) * out.height; ++i)
    std::copy(background.begin(), background.end(), out.pixels.begin() + i * kRgbChannels);
  const size_t row_bytes = static_cast<size_t>(crop.width) * kRgbChannels;
  // Each source row lands `margin` pixels into the wider row, leaving background on both sides.
  for (size_t y = 0; y < crop.height; ++y)
    std::copy_n(crop.pixels.begin() + y * row_bytes, row_bytes,
                out.pixels.begin() + (y * out.width + margin) * kRgbChannels);
  return out;
}

}  // namespace fenx
