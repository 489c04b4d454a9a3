/*
 * Tests apply_orientation for the eight EXIF orientation values on a small grayscale grid and on
 * RGB pixels. It also tests that exif_orientation reads the tag from JPEG, PNG and WebP
 * containers, that decode_image turns images upright through that tag, and that flatten_alpha
 * picks a background for transparent gray pixels. orientation_block builds TIFF blocks holding a
 * single orientation entry, so each case sets its value and type exactly.
 */
#include "image/orientation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fixtures/image_fixtures.h"
#include "image/alpha_flatten.h"
#include "image/image_decoder.h"

namespace fenx {
namespace {

// The caller must pass width times height bytes; the vector is taken as given.
DecodedImage gray(uint32_t width, uint32_t height, std::vector<uint8_t> pixels) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::gray8;
  image.pixels = std::move(pixels);
  return image;
}

TEST(Orientation, EachOfTheEightTurnsAsShown) {
  // Stored 3 wide, 2 high:  0 1 2 / 3 4 5.
  const DecodedImage stored = gray(3, 2, {0, 1, 2, 3, 4, 5});
  // Values 5 to 8 swap width and height. For example, 6 turns 0 1 2 / 3 4 5 into 3 0 / 4 1 / 5 2,
  // so stored pixel 3 ends up top left.
  struct Case {
    uint16_t orientation;
    uint32_t width, height;
    std::vector<uint8_t> shown;
  } cases[] = {
      {1, 3, 2, {0, 1, 2, 3, 4, 5}},
      {2, 3, 2, {2, 1, 0, 5, 4, 3}},
      {3, 3, 2, {5, 4, 3, 2, 1, 0}},
      {4, 3, 2, {3, 4, 5, 0, 1, 2}},
      {5, 2, 3, {0, 3, 1, 4, 2, 5}},
      {6, 2, 3, {3, 0, 4, 1, 5, 2}},
      {7, 2, 3, {5, 2, 4, 1, 3, 0}},
      {8, 2, 3, {2, 5, 1, 4, 0, 3}},
      // Values outside 1..8 leave the image as stored.
      {0, 3, 2, {0, 1, 2, 3, 4, 5}},
      {9, 3, 2, {0, 1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    const DecodedImage shown = apply_orientation(stored, c.orientation);
    EXPECT_EQ(shown.width, c.width);
    EXPECT_EQ(shown.height, c.height);
    EXPECT_EQ(shown.pixels, c.shown);
  }
}

// Layout is left at DecodedImage's default, and the expectations treat each pixel as three bytes.
TEST(Orientation, MultiChannelPixelsMoveWhole) {
  DecodedImage rgb;
  rgb.width = 2;
  rgb.height = 1;
  rgb.pixels = {1, 2, 3, 4, 5, 6};
  // Turning a 2 x 1 row by 6 gives a 1 x 2 column with the first stored pixel on top, so the byte
  // order is unchanged.
  const DecodedImage turned = apply_orientation(rgb, 6);
  EXPECT_EQ(turned.width, 1u);
  EXPECT_EQ(turned.height, 2u);
  EXPECT_EQ(turned.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  // Orientation 2 mirrors left to right, swapping the two pixels as whole triples.
  EXPECT_EQ(apply_orientation(rgb, 2).pixels, (std::vector<uint8_t>{4, 5, 6, 1, 2, 3}));
}

// A little-endian TIFF block whose primary directory holds one SHORT tag.
std::string orientation_block(uint16_t value, uint16_t type = 3) {
  // Little-endian header with magic 42, then the offset 8 pointing just past these eight bytes to
  // the directory.
  std::string out("II*\0", 4);
  fixtures::put_le32(out, 8);
  // One entry follows: the orientation tag, the given type (3 for SHORT), count 1, and the value
  // inline, padded to four bytes. A zero next-directory offset closes it.
  fixtures::put_le16(out, 1);
  fixtures::put_le16(out, 0x0112);
  fixtures::put_le16(out, type);
  fixtures::put_le32(out, 1);
  fixtures::put_le16(out, value);
  fixtures::put_le16(out, 0);
  fixtures::put_le32(out, 0);
  return out;
}

TEST(Orientation, ReadFromTheFilesExif) {
  EXPECT_EQ(exif_orientation(fixtures::jpeg_with_exif(8, 4, orientation_block(6))), 6);
  EXPECT_EQ(exif_orientation(fixtures::png_with_exif(8, 4, orientation_block(8))), 8);
  EXPECT_EQ(exif_orientation(fixtures::webp_with_exif(8, 4, orientation_block(3))), 3);
  // A PNG without EXIF gives 1, the as-stored value.
  EXPECT_EQ(exif_orientation(fixtures::png(8, 4)), 1);
  // Out of range, or not a SHORT: as stored.
  EXPECT_EQ(exif_orientation(fixtures::jpeg_with_exif(8, 4, orientation_block(12))), 1);
  EXPECT_EQ(exif_orientation(fixtures::jpeg_with_exif(8, 4, orientation_block(6, 4))), 1);
}

// The 8 x 4 fixtures must come out 4 x 8 because orientations 6 and 8 swap the sides.
TEST(Orientation, DecodingTurnsTheImageUpright) {
  const auto plain = decode_image(fixtures::png(8, 4));
  ASSERT_TRUE(plain.ok());
  for (const auto& bytes : {fixtures::jpeg_with_exif(8, 4, orientation_block(6)),
                            fixtures::png_with_exif(8, 4, orientation_block(6)),
                            fixtures::webp_with_exif(8, 4, orientation_block(8))}) {
    const auto decoded = decode_image(bytes);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(decoded->width, 4u);
    EXPECT_EQ(decoded->height, 8u);
  }
  const auto turned = decode_image(fixtures::png_with_exif(8, 4, orientation_block(3)));
  ASSERT_TRUE(turned.ok());
  // Orientation 3 keeps the size, so the decoded pixels are compared with a plain decode turned by
  // apply_orientation.
  EXPECT_EQ(turned->pixels, apply_orientation(*plain, 3).pixels);
}

// Two bytes per pixel (gray, alpha) in a single row, so the width is half the vector length.
DecodedImage gray_alpha(std::vector<uint8_t> pixels) {
  DecodedImage image;
  image.width = static_cast<uint32_t>(pixels.size() / 2);
  image.height = 1;
  image.layout = PixelLayout::gray_alpha8;
  image.pixels = std::move(pixels);
  return image;
}

// In the blend case, black ink at alpha 128 over white gives 255 - 128 = 127 per channel. With
// nothing opaque at all, the output is black.
TEST(AlphaFlatten, TransparencyTakesTheBackgroundThatContrastsWithTheInk) {
  struct Case {
    const char* what;
    std::vector<uint8_t> gray_alpha;
    std::vector<uint8_t> rgb;
  } cases[] = {
      {"black text on transparent goes over white",
       {0, 255, 0, 0, 0, 0},
       {0, 0, 0, 255, 255, 255, 255, 255, 255}},
      {"white text on transparent goes over black",
       {255, 255, 255, 0, 255, 0},
       {255, 255, 255, 0, 0, 0, 0, 0, 0}},
      {"half-covered edges blend", {0, 255, 0, 128, 0, 0}, {0, 0, 0, 127, 127, 127, 255, 255, 255}},
      {"opaque images are only converted", {10, 255, 200, 255}, {10, 10, 10, 200, 200, 200}},
      {"nothing drawn at all", {0, 0, 90, 0}, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedImage flat = flatten_alpha(gray_alpha(c.gray_alpha));
    // The output is three-channel RGB whatever the input alpha was.
    EXPECT_EQ(flat.layout, PixelLayout::rgb8);
    EXPECT_EQ(flat.pixels, c.rgb);
  }
}

}  // namespace
}  // namespace fenx
