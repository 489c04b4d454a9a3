/*
 * Tests the rotated-rectangle geometry used for text boxes: min_area_rect fits a turned rectangle
 * to points, unclip grows one outward, and straightened_crop samples it into an upright image.
 * Each test stands alone; the turned cases build rectangles with corners() and expect
 * min_area_rect to return the same centre, sides and angle.
 */
#include "stage_b/ocr/ppocr_geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace fenx {
namespace {

// RotatedRect angles are in radians, so the degree values in these tests are scaled by this.
constexpr float kDegree = 3.14159265f / 180.0f;

TEST(MinAreaRect, UprightAndTurnedRectanglesAreFoundAgain) {
  // The fifth point, (30, 25), lies inside the four corners, so only the corners bound the fit: 40
  // by 10 around (30, 25).
  const RotatedRect upright = min_area_rect({{10, 20}, {50, 20}, {50, 30}, {10, 30}, {30, 25}});
  EXPECT_FLOAT_EQ(upright.cx, 30.0f);
  EXPECT_FLOAT_EQ(upright.cy, 25.0f);
  EXPECT_FLOAT_EQ(upright.width, 40.0f);
  EXPECT_FLOAT_EQ(upright.height, 10.0f);
  EXPECT_FLOAT_EQ(upright.angle, 0.0f);
  // Each angle, both ways, and a tall rectangle whose long side is upright:
  // the width always runs along the angle within a quarter turn either way.
  for (float degrees : {-30.0f, -8.0f, 3.0f, 10.0f, 44.0f}) {
    const RotatedRect want{100, 80, 120, 30, degrees * kDegree};
    const auto c = corners(want);
    const RotatedRect found = min_area_rect({c.begin(), c.end()});
    EXPECT_NEAR(found.cx, 100.0f, 1e-3) << degrees;
    EXPECT_NEAR(found.cy, 80.0f, 1e-3) << degrees;
    EXPECT_NEAR(found.width, 120.0f, 1e-3) << degrees;
    EXPECT_NEAR(found.height, 30.0f, 1e-3) << degrees;
    EXPECT_NEAR(found.angle, degrees * kDegree, 1e-4) << degrees;
  }
  // Although the long side is vertical, the fit keeps the angle at zero, so width is the 10-unit
  // side and height the 100-unit one.
  const RotatedRect tall = min_area_rect({{0, 0}, {10, 0}, {10, 100}, {0, 100}});
  EXPECT_FLOAT_EQ(tall.width, 10.0f);
  EXPECT_FLOAT_EQ(tall.height, 100.0f);
  EXPECT_TRUE(min_area_rect({}).width == 0.0f);
}

TEST(Unclip, AddsAreaTimesRatioOverPerimeterOnEverySide) {
  // 100 x 20: area 2000, perimeter 240, offset 2000 x 1.5 / 240 = 12.5.
  const RotatedRect grown = unclip({50, 10, 100, 20, 0.1f}, 1.5f);
  // Each side grows by twice the offset: 100 + 25 = 125 and 20 + 25 = 45.
  EXPECT_FLOAT_EQ(grown.width, 125.0f);
  EXPECT_FLOAT_EQ(grown.height, 45.0f);
  EXPECT_FLOAT_EQ(grown.angle, 0.1f);
  // With no area and no perimeter the offset is zero, so the width stays 0.
  EXPECT_FLOAT_EQ(unclip({5, 5, 0, 0, 0}, 1.5f).width, 0.0f);
}

// Every channel varies with x, y and channel, so a shifted pixel or swapped channel changes the
// compared values.
DecodedImage striped(uint32_t width, uint32_t height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgb8;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x)
      for (int c = 0; c < 3; ++c)
        image.pixels.push_back(static_cast<uint8_t>((x * 13 + y * 7 + c * 50) % 256));
  return image;
}

TEST(StraightenedCrop, AnUprightRectangleCopiesItsPixels) {
  const DecodedImage image = striped(40, 30);
  // Centre (15, 12) with size 10 x 6 puts the top-left at (10, 9), the offsets used in the
  // comparison below.
  const DecodedImage crop = straightened_crop(image, {15, 12, 10, 6, 0});
  ASSERT_EQ(crop.width, 10u);
  ASSERT_EQ(crop.height, 6u);
  for (uint32_t y = 0; y < 6; ++y)
    for (uint32_t x = 0; x < 10; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(crop.pixels[(y * 10 + x) * 3 + c], image.pixels[((y + 9) * 40 + x + 10) * 3 + c])
            << x << "," << y;
}

TEST(StraightenedCrop, ATurnedDarkBarComesOutLevel) {
  // A dark bar 6 pixels thick along a line at 8 degrees on white.
  DecodedImage image;
  image.width = 200;
  image.height = 100;
  image.layout = PixelLayout::rgb8;
  image.pixels.assign(200 * 100 * 3, 255);
  const float slope = std::tan(8.0f * kDegree);
  for (uint32_t x = 20; x < 180; ++x)
    for (uint32_t y = 0; y < 100; ++y) {
      const float centre = 50.0f + (static_cast<float>(x) - 100.0f) * slope;
      // Adding 0.5 tests each pixel's centre, and a distance under 3 either way gives a bar 6
      // pixels thick.
      if (std::fabs(static_cast<float>(y) + 0.5f - centre) < 3.0f)
        for (int c = 0; c < 3; ++c) image.pixels[(y * 200 + x) * 3 + c] = 0;
    }
  const DecodedImage crop = straightened_crop(image, {100, 50, 120, 20, 8.0f * kDegree});
  ASSERT_EQ(crop.width, 120u);
  ASSERT_EQ(crop.height, 20u);
  // Level: the middle rows are dark all along, the outer rows white all along.
  for (uint32_t x = 0; x < 120; ++x) {
    // Row 10 is the crop's middle row; rows 1 and 18 lie at least 8 pixels from the middle,
    // outside the 3-pixel half-thickness of the bar.
    EXPECT_LT(crop.pixels[(10 * 120 + x) * 3], 60) << x;
    EXPECT_GT(crop.pixels[(1 * 120 + x) * 3], 200) << x;
    EXPECT_GT(crop.pixels[(18 * 120 + x) * 3], 200) << x;
  }
}

}  // namespace
}  // namespace fenx
