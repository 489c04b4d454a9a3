#include "stage_b/ocr/line_crop.h"

#include <gtest/gtest.h>

namespace fenx {
namespace {

DecodedImage filled(uint32_t width, uint32_t height, uint8_t value) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.pixels.assign(static_cast<size_t>(width) * height * 3, value);
  return image;
}

void set(DecodedImage& image, uint32_t x, uint32_t y, uint8_t value) {
  for (size_t c = 0; c < 3; ++c) image.pixels[(static_cast<size_t>(y) * image.width + x) * 3 + c] = value;
}

uint8_t at(const DecodedImage& image, uint32_t x, uint32_t y) {
  return image.pixels[(static_cast<size_t>(y) * image.width + x) * 3];
}

// A 120 x 30 cell: paper, a glyph-like block, grid lines on its top row and
// on its leftmost column, and a tall stroke in the middle.
DecodedImage cell() {
  DecodedImage image = filled(120, 30, 250);
  for (uint32_t x = 0; x < 120; ++x) set(image, x, 0, 180);  // a faint grid line
  for (uint32_t y = 0; y < 30; ++y) set(image, 1, y, 180);
  for (uint32_t y = 8; y < 22; ++y)
    for (uint32_t x = 30; x < 38; ++x) set(image, x, y, 20);
  for (uint32_t y = 1; y < 30; ++y) set(image, 60, y, 20);  // "|" reaching the cell's edges
  return image;
}

TEST(EraseRules, GridLinesAtTheEdgesGoAndLettersStay) {
  const DecodedImage out = erase_rules(cell());
  EXPECT_EQ(at(out, 50, 0), 250);  // the row rule
  EXPECT_EQ(at(out, 1, 15), 250);  // the column rule at the end
  EXPECT_EQ(at(out, 33, 15), 20);  // the glyph
  EXPECT_EQ(at(out, 60, 15), 20);  // a tall stroke inside the line is a letter
}

TEST(EraseRules, PlainTextIsLeftAlone) {
  DecodedImage text = filled(60, 20, 255);
  for (uint32_t y = 5; y < 15; ++y)
    for (uint32_t x = 10; x < 50; x += 4) set(text, x, y, 0);
  EXPECT_EQ(erase_rules(text).pixels, text.pixels);
}

TEST(PadLineEnds, AddsBackgroundAtBothEnds) {
  DecodedImage line = filled(40, 20, 240);
  set(line, 0, 10, 0);
  set(line, 39, 10, 0);
  const DecodedImage out = pad_line_ends(line, 0.3f);
  ASSERT_EQ(out.width, 52u);  // 6 columns a side
  EXPECT_EQ(out.height, 20u);
  EXPECT_EQ(at(out, 0, 10), 240);
  EXPECT_EQ(at(out, 6, 10), 0);
  EXPECT_EQ(at(out, 45, 10), 0);
  EXPECT_EQ(at(out, 51, 10), 240);
  EXPECT_EQ(pad_line_ends(line, 0.0f).width, 40u);
}

}  // namespace
}  // namespace fenx
