#include "image/image_decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "../fixtures/image_fixtures.h"
#include "image/pixel_layout.h"

namespace fenx {
namespace {

constexpr uint32_t kWidth = 13;
constexpr uint32_t kHeight = 7;

TEST(DecodeImage, EveryFormatDecodesToItsPixels) {
  const auto expected = fixtures::gradient_rgb(kWidth, kHeight);
  for (const auto& sample : fixtures::all_formats()) {
    SCOPED_TRACE(sample.name);
    std::string bytes = sample.make(kWidth, kHeight);
    EXPECT_EQ(guess_image_format(bytes), sample.format);
    Result<DecodedImage> decoded = decode_image(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, kWidth);
    EXPECT_EQ(decoded->height, kHeight);
    DecodedImage rgb = convert_layout(*decoded, PixelLayout::rgb8);
    ASSERT_EQ(rgb.pixels.size(), expected.size());
    if (sample.format == ImageFormat::gif) {
      // Four palette colours: black on the left, white on the right.
      EXPECT_EQ(rgb.pixels[0], 0);
      EXPECT_EQ(rgb.pixels[(kWidth - 1) * 3], 255);
      continue;
    }
    // Block compression (four colours per 4 x 4 block) loses the most.
    const int tolerance = sample.lossy ? 40 : 1;
    int worst = 0;
    for (size_t i = 0; i < expected.size(); ++i)
      worst = std::max(worst, std::abs(rgb.pixels[i] - expected[i]));
    EXPECT_LE(worst, tolerance);
  }
}

TEST(DecodeImage, HighDynamicRangeFormatsKeepFloatSamples) {
  for (auto make : {fixtures::radiance, fixtures::openexr}) {
    Result<DecodedImage> decoded = decode_image(make(4, 4));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_TRUE(is_float_layout(decoded->layout));
    // Pixel (3, 3): red and green at full scale.
    const size_t channels = channel_count(decoded->layout);
    EXPECT_NEAR(decoded->samples[(3 * 4 + 3) * channels], 1.0f, 0.01f);
    EXPECT_NEAR(decoded->samples[(3 * 4 + 3) * channels + 2], 128.0f / 255.0f, 0.01f);
  }
}

TEST(DecodeImage, UnknownBytesAreUnsupported) {
  EXPECT_EQ(decode_image("definitely not an image").error(), "unsupported image format");
  EXPECT_EQ(decode_image("").error(), "unsupported image format");
  EXPECT_FALSE(guess_image_format("%PDF-1.4").has_value());
}

TEST(DecodeImage, DamagedImagesAreInvalid) {
  std::string png = fixtures::png(32, 32);
  EXPECT_EQ(decode_image(png.substr(0, 40)).error(), "invalid png image");
  std::string jpeg = fixtures::jpeg(32, 32);
  EXPECT_EQ(decode_image(jpeg.substr(0, 20)).error(), "invalid jpeg image");
  EXPECT_EQ(decode_image(fixtures::qoi(8, 8).substr(0, 20)).error(), "invalid qoi image");
  EXPECT_EQ(decode_image(fixtures::dds(8, 8).substr(0, 130)).error(), "invalid dds image");
  // Run-length coded scanlines that stop in the middle of a run.
  std::string hdr = fixtures::radiance(32, 4);
  for (size_t cut : {hdr.size() - 1, hdr.size() - 40, hdr.size() / 2}) {
    EXPECT_EQ(decode_image(hdr.substr(0, cut)).error(), "invalid hdr image") << cut;
  }
}

TEST(DecodeImage, ClaimedSizesBeyondTheLimitAreRefused) {
  // Farbfeld of 60,000 x 60,000 pixels in a few bytes.
  std::string farbfeld = "farbfeld";
  fixtures::put_be32(farbfeld, 60000);
  fixtures::put_be32(farbfeld, 60000);
  farbfeld += std::string(64, '\0');
  EXPECT_FALSE(decode_image(farbfeld).ok());
  // A PNG header claiming 100,000 x 100,000.
  std::string png = fixtures::png(2, 2);
  std::string huge = png;
  for (size_t at : {size_t{16}, size_t{20}}) {
    std::string size;
    fixtures::put_be32(size, 100000);
    huge.replace(at, 4, size);
  }
  EXPECT_FALSE(decode_image(huge).ok());
  // A QOI stream of a few bytes claiming 10,000 x 10,000 pixels: its decoder
  // would repeat the last pixel to fill them.
  std::string qoi = fixtures::qoi(2, 2);
  std::string claimed;
  fixtures::put_be32(claimed, 10000);
  fixtures::put_be32(claimed, 10000);
  qoi.replace(4, 8, claimed);
  EXPECT_EQ(decode_image(qoi).error(), "invalid qoi image");
  // A plain bitmap whose claimed size the file cannot hold.
  EXPECT_FALSE(decode_image("P1\n20000 20000\n0 1 0 1\n").ok());
}

TEST(DecodeImage, PlainBitmapAndArbitraryMap) {
  Result<DecodedImage> bitmap = decode_image("P1\n# two by two\n2 2\n1 0\n01\n");
  ASSERT_TRUE(bitmap.ok()) << bitmap.error();
  EXPECT_EQ(bitmap->layout, PixelLayout::gray8);
  EXPECT_EQ(bitmap->pixels, (std::vector<uint8_t>{0, 255, 255, 0}));

  std::string pam = "P7\nWIDTH 2\nHEIGHT 1\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n";
  pam += std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
  Result<DecodedImage> arbitrary = decode_image(pam);
  ASSERT_TRUE(arbitrary.ok()) << arbitrary.error();
  EXPECT_EQ(arbitrary->layout, PixelLayout::rgba8);
  EXPECT_EQ(arbitrary->pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  // Sixteen-bit raw graymap, samples big-endian.
  std::string gray16 = "P5 2 1 65535\n" + std::string("\xFF\xFF\x00\x00", 4);
  Result<DecodedImage> deep = decode_image(gray16);
  ASSERT_TRUE(deep.ok()) << deep.error();
  EXPECT_EQ(deep->pixels, (std::vector<uint8_t>{255, 0}));
}

TEST(DecodeImage, IconMaskMakesPixelsTransparent) {
  std::string icon = fixtures::ico(8, 2);
  // The mask follows the 8 x 2 colour rows (32 bytes each); its first row
  // (stored last) is the bottom row of the image.
  const size_t mask_start = 22 + 40 + 8 * 4 * 2;
  icon[mask_start] = '\x80';  // bottom row, first pixel
  // The colour bytes carry full alpha, so the mask is ignored for 32 bits...
  Result<DecodedImage> decoded = decode_image(icon);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->pixels[(8 + 0) * 4 + 3], 255);
  // ...unless every alpha byte is zero, as in older icons.
  for (size_t i = 22 + 40 + 3; i < mask_start; i += 4) icon[i] = '\0';
  decoded = decode_image(icon);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->pixels[(8 + 0) * 4 + 3], 0);
  EXPECT_EQ(decoded->pixels[(8 + 1) * 4 + 3], 255);
  EXPECT_EQ(decoded->pixels[3], 255);
}

}  // namespace
}  // namespace fenx
