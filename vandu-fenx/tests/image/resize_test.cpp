/*
 * Stress tests resize_image over many source and target sizes with both filters. For every case it
 * checks the size, and for the triangle filter it also checks that outputs stay within the input's
 * range. Exact checks cover same-size copies, halving weights, rounding halves up and empty
 * images. patterned supplies deterministic inputs with hard edges, expect_sound holds the shared
 * checks, and side_lengths and detector_like produce the sizes.
 */
#include "image/resize.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace fenx {
namespace {

// Each sizing test runs once per filter.
constexpr ResizeFilter kFilters[] = {ResizeFilter::triangle, ResizeFilter::catmull_rom};

// Screen and phone sizes whose scale factors once made the resizing fail.
struct Size {
  uint32_t width, height;
};
// Includes the one-pixel-thin extremes 1 x 2000 and 2000 x 1.
constexpr Size kScreenSizes[] = {{1280, 720},  {1366, 768},  {1440, 900}, {1280, 800}, {750, 1334},
                                 {1920, 1080}, {2000, 2000}, {1, 2000},   {2000, 1}};

// Every side from 1 to 40, then every 13th up to 2000, and the screen sides.
std::vector<uint32_t> side_lengths() {
  std::vector<uint32_t> sides;
  for (uint32_t n = 1; n <= 40; ++n) sides.push_back(n);
  for (uint32_t n = 41; n <= 2000; n += 13) sides.push_back(n);
  for (const Size& s : kScreenSizes) sides.insert(sides.end(), {s.width, s.height});
  // Sorting and unique drop sides listed twice; for example, 1 from 1 x 2000 is already in the
  // 1..40 run.
  std::sort(sides.begin(), sides.end());
  sides.erase(std::unique(sides.begin(), sides.end()), sides.end());
  return sides;
}

// A deterministic pattern of values between 20 and 230, with hard edges.
DecodedImage patterned(uint32_t width, uint32_t height, PixelLayout layout = PixelLayout::rgb8) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = layout;
  const size_t channels = channel_count(layout);
  // size_t{width} widens the value before multiplying, so large sizes cannot overflow 32 bits.
  image.pixels.resize(size_t{width} * height * channels);
  for (size_t i = 0; i < image.pixels.size(); ++i)
    image.pixels[i] = static_cast<uint8_t>(20 + (i * 7919 + (i / 5) * 31) % 211);
  return image;
}

// The long side at most 960, as the text detector takes its input.
Size detector_like(uint32_t width, uint32_t height) {
  // The scale is 960 over the longer side, capped at 1 so small images keep their size. For
  // example, 1920 x 1080 gives 0.5, which makes 960 x 540.
  const float scale = std::min(960.0f / static_cast<float>(std::max(width, height)), 1.0f);
  // Each side is truncated and kept at least 1, so 2000 x 1 gives 960 x 1 instead of a zero
  // height.
  return {std::max<uint32_t>(static_cast<uint32_t>(scale * static_cast<float>(width)), 1),
          std::max<uint32_t>(static_cast<uint32_t>(scale * static_cast<float>(height)), 1)};
}

// Triangle weights are never negative, so its output stays within the
// input's range; Catmull-Rom may overshoot but is clamped to bytes.
void expect_sound(const DecodedImage& in, const DecodedImage& out, uint32_t width, uint32_t height,
                  ResizeFilter filter) {
  ASSERT_EQ(out.width, width);
  ASSERT_EQ(out.height, height);
  ASSERT_EQ(out.pixels.size(), size_t{width} * height * channel_count(in.layout));
  // Catmull-Rom can overshoot, so only its sizes are checked.
  if (filter != ResizeFilter::triangle) return;
  // The bounds cover all bytes of all channels together, not each channel separately.
  const auto [low, high] = std::minmax_element(in.pixels.begin(), in.pixels.end());
  for (uint8_t v : out.pixels) {
    ASSERT_GE(v, *low) << in.width << "x" << in.height << " -> " << width << "x" << height;
    ASSERT_LE(v, *high) << in.width << "x" << in.height << " -> " << width << "x" << height;
  }
}

TEST(ResizeImage, EverySideLengthResizesToEveryKindOfTarget) {
  // Targets run from 1 up to 2400, past the largest source side of 2000, so each source is both
  // shrunk and enlarged.
  const uint32_t targets[] = {1, 7, 32, 48, 320, 960, 2400};
  for (uint32_t side : side_lengths()) {
    const DecodedImage wide = patterned(side, 3);
    const DecodedImage tall = patterned(3, side);
    for (ResizeFilter filter : kFilters) {
      for (uint32_t target : targets) {
        expect_sound(wide, resize_image(wide, target, 2, filter), target, 2, filter);
        expect_sound(tall, resize_image(tall, 2, target, filter), 2, target, filter);
      }
      // For the 3-high images this can squeeze hard: side 2000 gives 960 x 1.
      const Size detector = detector_like(side, 3);
      expect_sound(wide, resize_image(wide, detector.width, detector.height, filter), detector.width,
                   detector.height, filter);
    }
  }
}

TEST(ResizeImage, LineCropsOfEveryHeightScaleToTheRecogniserHeight) {
  constexpr uint32_t kLineHeight = 48;
  for (uint32_t height = 1; height <= 200; ++height) {
    for (uint32_t width : {1u, 9u, 57u, 333u, 1999u}) {
      const DecodedImage crop = patterned(width, height);
      // Keeps the aspect ratio at height 48, clamped to 8..2400. Width 333 at height 200 gives
      // round(79.92) = 80; width 1 at height 200 rounds to 0 and is raised to 8.
      const auto target = std::clamp<uint32_t>(
          static_cast<uint32_t>(std::lround(width * double{kLineHeight} / height)), 8, 2400);
      for (ResizeFilter filter : kFilters)
        expect_sound(crop, resize_image(crop, target, kLineHeight, filter), target, kLineHeight, filter);
    }
  }
}

TEST(ResizeImage, ScreenSizesScaleDownToTheDetectorInput) {
  for (const Size& size : kScreenSizes) {
    const DecodedImage screen = patterned(size.width, size.height);
    const Size detector = detector_like(size.width, size.height);
    for (ResizeFilter filter : kFilters)
      expect_sound(screen, resize_image(screen, detector.width, detector.height, filter), detector.width,
                   detector.height, filter);
  }
}

TEST(ResizeImage, SameSizeGivesTheSamePixels) {
  const DecodedImage image = patterned(37, 11, PixelLayout::rgba8);
  // A same-size resize must copy exactly with either filter, including four-channel pixels.
  for (ResizeFilter filter : kFilters) EXPECT_EQ(resize_image(image, 37, 11, filter).pixels, image.pixels);
}

TEST(ResizeImage, HalvingWithTheTriangleWeighsFourPixels) {
  // Shrinking by two stretches the triangle over four source pixels with
  // weights 1/8, 3/8, 3/8, 1/8; the edges repeat the border pixel.
  DecodedImage row;
  row.width = 8;
  row.height = 1;
  row.layout = PixelLayout::gray8;
  row.pixels = {0, 80, 160, 240, 0, 80, 160, 240};
  // The third output weighs sources 3 to 6: (240 + 0 + 240 + 160) / 8 = 80. The last output
  // repeats pixel 7 as source 8: (80 + 480 + 720 + 240) / 8 = 190.
  const DecodedImage half = resize_image(row, 4, 1, ResizeFilter::triangle);
  // (0*1 + 0*3 + 80*3 + 160*1) / 8 = 50; (80 + 480 + 720 + 0) / 8 = 160; ...
  EXPECT_EQ(half.pixels, (std::vector<uint8_t>{50, 160, 80, 190}));
}

TEST(ResizeImage, ValuesHalfwayBetweenTwoBytesRoundUp) {
  // With the halving weights above, source pixels j = 1, 2 (mod 4) at 101
  // and the rest at 0 give 50.5 for every output pixel: 51, not 50.
  for (PixelLayout layout : {PixelLayout::gray8, PixelLayout::rgb8}) {
    const size_t channels = channel_count(layout);
    DecodedImage row;
    row.width = 16;
    row.height = 1;
    row.layout = layout;
    // Every channel of pixel j gets the same value, so the RGB case checks that each channel
    // rounds alike. Output 0 is (0 + 0 + 303 + 101) / 8 = 50.5.
    for (uint32_t j = 0; j < row.width; ++j)
      row.pixels.insert(row.pixels.end(), channels, static_cast<uint8_t>(j % 4 == 1 || j % 4 == 2 ? 101 : 0));
    const DecodedImage half = resize_image(row, 8, 1, ResizeFilter::triangle);
    EXPECT_EQ(half.pixels, std::vector<uint8_t>(8 * channels, 51)) << channels << " channels";
  }
}

TEST(ResizeImage, EmptyInputOrTargetGivesAnEmptyImage) {
  const DecodedImage image = patterned(5, 5);
  // A zero target side yields no pixels, and so does a default-constructed empty input.
  EXPECT_TRUE(resize_image(image, 0, 5, ResizeFilter::triangle).pixels.empty());
  EXPECT_TRUE(resize_image(DecodedImage{}, 5, 5, ResizeFilter::catmull_rom).pixels.empty());
}

}  // namespace
}  // namespace fenx
