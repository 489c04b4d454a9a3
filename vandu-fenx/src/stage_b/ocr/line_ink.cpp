/*
 * Finds the letter rows of a line image: every pixel's brightness goes into a histogram whose peak
 * is the background, the farthest level present sets the contrast, and each row's ink mask, built
 * from half that contrast, is passed to the caller unless the row is blank or a rule.
 */
#include "stage_b/ocr/line_ink.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace fenx {

namespace {

constexpr size_t kRgbChannels = 3;
// Below this contrast between ink and background nothing is measured.
constexpr int kMinContrast = 40;
// A row inked along this share of its columns is a rule, not letters.
constexpr double kRuleRowShare = 0.6;

int brightness(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

}  // namespace

bool for_each_letter_row(const DecodedImage& rgb,
                         const std::function<void(size_t y, const std::vector<uint8_t>& ink)>& visit) {
  if (rgb.layout != PixelLayout::rgb8 || rgb.width == 0 || rgb.height == 0 ||
      rgb.pixels.size() < static_cast<size_t>(rgb.width) * rgb.height * kRgbChannels)
    return false;
  const size_t width = rgb.width, height = rgb.height;
  std::vector<uint8_t> light(width * height);
  std::array<size_t, 256> histogram{};
  for (size_t i = 0; i < light.size(); ++i) {
    light[i] = static_cast<uint8_t>(brightness(rgb.pixels.data() + i * kRgbChannels));
    ++histogram[light[i]];
  }
  const int background =
      static_cast<int>(std::max_element(histogram.begin(), histogram.end()) - histogram.begin());
  int contrast = 0;
  for (size_t level = 0; level < histogram.size(); ++level)
    if (histogram[level]) contrast = std::max(contrast, std::abs(static_cast<int>(level) - background));
  if (contrast < kMinContrast) return false;
  // Example: background 250 and darkest 30 give contrast 220 and a threshold of 110; rounding up
  // makes contrast 41 give 21.
  const int ink_from = (contrast + 1) / 2;
  // One buffer serves every row, so a caller that keeps a mask must copy it during visit.
  std::vector<uint8_t> row_ink(width);
  for (size_t y = 0; y < height; ++y) {
    size_t count = 0;
    for (size_t x = 0; x < width; ++x) {
      row_ink[x] = std::abs(static_cast<int>(light[y * width + x]) - background) >= ink_from ? 1 : 0;
      count += row_ink[x];
    }
    // At width 100, a row of 60 or more ink pixels is skipped as a rule.
    if (count == 0 || static_cast<double>(count) >= kRuleRowShare * static_cast<double>(width)) continue;
    visit(y, row_ink);
  }
  return true;
}

}  // namespace fenx
