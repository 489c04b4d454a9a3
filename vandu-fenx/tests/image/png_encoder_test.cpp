// The in-memory PNG encoder reads back through the image decoder unchanged.
#include "image/png_encoder.h"

#include <gtest/gtest.h>

#include "image/image_decoder.h"

namespace fenx {
namespace {

// The i * 7 values wrap modulo 256 through the uint8_t cast, giving varied bytes for all 45
// samples of the 5 x 3 RGB image.
TEST(PngEncoder, RoundTripsThroughTheDecoder) {
  std::vector<uint8_t> pixels(5 * 3 * 3);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7);
  Result<std::string> png = encode_png_rgb(pixels, 5, 3);
  ASSERT_TRUE(png) << png.error();
  // The output must begin with the standard eight-byte PNG signature.
  EXPECT_EQ(png->substr(0, 8), "\x89PNG\r\n\x1a\n");
  Result<DecodedImage> image = decode_image(*png);
  ASSERT_TRUE(image) << image.error();
  EXPECT_EQ(image->width, 5u);
  EXPECT_EQ(image->height, 3u);
  EXPECT_EQ(image->layout, PixelLayout::rgb8);
  EXPECT_EQ(image->pixels, pixels);
}

TEST(PngEncoder, RefusesAPixelBufferOfTheWrongSize) {
  const std::vector<uint8_t> pixels(10, 0);
  // A 2 x 2 RGB image needs 12 bytes, so 10 is refused; an empty zero-size image is refused as
  // well.
  EXPECT_FALSE(encode_png_rgb(pixels, 2, 2));
  EXPECT_FALSE(encode_png_rgb({}, 0, 0));
}

}  // namespace
}  // namespace fenx
