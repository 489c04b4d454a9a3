/*
 * Tests convert_layout between gray, RGB, RGBA, gray-alpha and float layouts, and resize_image
 * with both filters on uniform images, a step edge and a float image. bytes_image builds byte
 * images through pixels, while float images are filled through samples.
 */
#include "image/pixel_layout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "image/resize.h"

namespace fenx {
namespace {

DecodedImage bytes_image(uint32_t w, uint32_t h, PixelLayout layout, std::vector<uint8_t> pixels) {
  DecodedImage image;
  image.width = w;
  image.height = h;
  image.layout = layout;
  image.pixels = std::move(pixels);
  return image;
}

TEST(ConvertLayout, GrayAndColourConvertBothWays) {
  DecodedImage gray = bytes_image(2, 1, PixelLayout::gray8, {10, 200});
  EXPECT_EQ(convert_layout(gray, PixelLayout::rgba8).pixels,
            (std::vector<uint8_t>{10, 10, 10, 255, 200, 200, 200, 255}));
  DecodedImage rgb = bytes_image(2, 1, PixelLayout::rgb8, {255, 0, 0, 0, 0, 255});
  // Pure red gives 76 and pure blue gives 29, consistent with luma weights near 0.299 and 0.114.
  EXPECT_EQ(convert_layout(rgb, PixelLayout::gray8).pixels, (std::vector<uint8_t>{76, 29}));
  DecodedImage rgba = bytes_image(1, 1, PixelLayout::rgba8, {1, 2, 3, 4});
  EXPECT_EQ(convert_layout(rgba, PixelLayout::rgb8).pixels, (std::vector<uint8_t>{1, 2, 3}));
  // Converting to gray-alpha keeps alpha 4 as the second byte.
  EXPECT_EQ(convert_layout(rgba, PixelLayout::gray_alpha8).pixels[1], 4);
}

TEST(ConvertLayout, FloatSamplesAreClampedToBytes) {
  DecodedImage hdr;
  hdr.width = 4;
  hdr.height = 1;
  hdr.layout = PixelLayout::rgb_f32;
  // Values above 1 become 255, and values below 0 and NaN become 0. 0.5 gives 128 (127.5 rounded
  // up), 0.25 gives 64 (63.75) and 0.75 gives 191 (191.25).
  hdr.samples = {1.5f, -1.0f, 0.5f, NAN, 1.0f, 0.0f, 0.25f, 0.75f, 2.0f, 0, 0, 0};
  DecodedImage out = convert_layout(hdr, PixelLayout::rgb8);
  EXPECT_EQ(out.pixels, (std::vector<uint8_t>{255, 0, 128, 0, 255, 0, 64, 191, 255, 0, 0, 0}));
  // 255 converts back to 1.0, and the added alpha channel comes out fully opaque.
  DecodedImage back = convert_layout(out, PixelLayout::rgba_f32);
  EXPECT_FLOAT_EQ(back.samples[0], 1.0f);
  EXPECT_FLOAT_EQ(back.samples[3], 1.0f);
}

TEST(ResizeImage, UniformImagesStayUniformWithBothFilters) {
  // The uniform value 77 must survive both shrinking and enlarging exactly, for both filters.
  DecodedImage image = bytes_image(6, 4, PixelLayout::rgb8, std::vector<uint8_t>(6 * 4 * 3, 77));
  for (ResizeFilter filter : {ResizeFilter::triangle, ResizeFilter::catmull_rom}) {
    DecodedImage small = resize_image(image, 3, 2, filter);
    EXPECT_EQ(small.width, 3u);
    EXPECT_EQ(small.height, 2u);
    EXPECT_EQ(small.pixels, std::vector<uint8_t>(3 * 2 * 3, 77));
    DecodedImage large = resize_image(image, 11, 9, filter);
    EXPECT_EQ(large.pixels, std::vector<uint8_t>(11 * 9 * 3, 77));
  }
}

TEST(ResizeImage, FiltersDifferOnAnEdge) {
  // A dark-to-bright step: the triangle filter ramps, Catmull-Rom sharpens the
  // ramp so the sample right before the step is darker.
  std::vector<uint8_t> step = {50, 50, 50, 50, 200, 200, 200, 200};
  DecodedImage image = bytes_image(8, 1, PixelLayout::gray8, step);
  DecodedImage soft = resize_image(image, 16, 1, ResizeFilter::triangle);
  DecodedImage sharp = resize_image(image, 16, 1, ResizeFilter::catmull_rom);
  // The triangle output never decreases across the step.
  for (size_t i = 1; i < 16; ++i) EXPECT_GE(soft.pixels[i], soft.pixels[i - 1]);
  // In the 16-pixel output, indices 7 and 8 sit on either side of the step.
  EXPECT_LT(sharp.pixels[7], soft.pixels[7]);
  EXPECT_GT(sharp.pixels[8], soft.pixels[8]);
}

TEST(ResizeImage, FloatImagesResize) {
  DecodedImage hdr;
  hdr.width = 2;
  hdr.height = 2;
  hdr.layout = PixelLayout::rgba_f32;
  // A 2 x 2 RGBA float image has 16 samples; shrinking it to one pixel leaves four.
  hdr.samples.assign(16, 3.0f);
  DecodedImage out = resize_image(hdr, 1, 1, ResizeFilter::triangle);
  ASSERT_EQ(out.samples.size(), 4u);
  EXPECT_FLOAT_EQ(out.samples[0], 3.0f);
}

}  // namespace
}  // namespace fenx
