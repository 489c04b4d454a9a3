#include "stage_b/ocr/line_extent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fenx {
namespace {

constexpr uint32_t kWidth = 300, kHeight = 60;

struct Block {
  uint32_t left, top, width, height;
};

DecodedImage page(const std::vector<Block>& blocks) {
  DecodedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.pixels.assign(static_cast<size_t>(kWidth) * kHeight * 3, 250);
  for (const Block& b : blocks)
    for (uint32_t y = b.top; y < b.top + b.height; ++y)
      for (uint32_t x = b.left; x < b.left + b.width; ++x)
        for (size_t c = 0; c < 3; ++c) image.pixels[(static_cast<size_t>(y) * kWidth + x) * 3 + c] = 20;
  return image;
}

// Letters 8 wide with gaps of 3 from column 40 to 128, standing in rows
// 20 to 39; the detector's rectangle holds columns 36 to 132, rows 14 to 46.
std::vector<Block> letters() {
  std::vector<Block> blocks;
  for (uint32_t x = 40; x + 8 <= 128; x += 11) blocks.push_back({x, 20, 8, 20});
  return blocks;
}

const RotatedRect kLine{84.0f, 30.0f, 96.0f, 32.0f, 0.0f};

float left_of(const RotatedRect& r) { return r.cx - r.width / 2.0f; }
float right_of(const RotatedRect& r) { return r.cx + r.width / 2.0f; }

TEST(GrowToLineInk, TheEndsReachTheInkThatContinuesTheLine) {
  struct Case {
    const char* what;
    std::vector<Block> extra;
    std::vector<RotatedRect> others;
    float min_left, max_left, min_right, max_right;
  } cases[] = {
      // A margin of a sixth of the height is kept beyond the ink.
      {"nothing outside: as detected", {}, {}, 34.0f, 36.0f, 132.0f, 132.0f},
      // A full stop 6 columns past the rectangle, on the baseline.
      {"a full stop beyond the end", {{138, 36, 4, 4}}, {}, 34.0f, 36.0f, 142.0f, 150.0f},
      // The stem of a leading "I" cut by the rectangle's left edge.
      {"a leading stem", {{30, 20, 3, 20}}, {}, 20.0f, 30.0f, 132.0f, 132.0f},
      // A word a gap of 30 columns further on is another line's.
      {"a word far beyond", {{162, 20, 30, 20}}, {}, 34.0f, 36.0f, 132.0f, 132.0f},
      // A table's rule right after the text ends the line.
      {"a rule", {{136, 0, 2, 60}, {140, 20, 8, 20}}, {}, 34.0f, 36.0f, 132.0f, 136.0f},
      // Another line's rectangle right after it is never entered.
      {"a neighbouring line",
       {{138, 20, 8, 20}},
       {{160.0f, 30.0f, 40.0f, 32.0f, 0.0f}},
       34.0f,
       36.0f,
       132.0f,
       140.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Block> blocks = letters();
    blocks.insert(blocks.end(), c.extra.begin(), c.extra.end());
    std::vector<RotatedRect> lines = {kLine};
    lines.insert(lines.end(), c.others.begin(), c.others.end());
    const RotatedRect grown = grow_to_line_ink(page(blocks), lines, 0);
    EXPECT_GE(left_of(grown), c.min_left);
    EXPECT_LE(left_of(grown), c.max_left);
    EXPECT_GE(right_of(grown), c.min_right);
    EXPECT_LE(right_of(grown), c.max_right);
    EXPECT_FLOAT_EQ(grown.cy, kLine.cy);
    EXPECT_FLOAT_EQ(grown.height, kLine.height);
  }
}

TEST(GrowToLineInk, TurnedLinesAndFlatImagesAreLeftAlone) {
  std::vector<Block> blocks = letters();
  blocks.push_back({138, 36, 4, 4});
  RotatedRect turned = kLine;
  turned.angle = 0.3f;
  const RotatedRect same = grow_to_line_ink(page(blocks), {turned}, 0);
  EXPECT_FLOAT_EQ(same.width, turned.width);
  EXPECT_FLOAT_EQ(same.cx, turned.cx);
  const RotatedRect flat = grow_to_line_ink(page({}), {kLine}, 0);
  EXPECT_FLOAT_EQ(flat.width, kLine.width);
}

}  // namespace
}  // namespace fenx
