/*
 * Turns any decoded image into 8-bit RGB. Images with alpha are first converted to RGBA8 and
 * scanned once for the alpha-weighted average brightness. They are then composited over white when
 * that average is dark, or over black when it is not. Images that have no alpha, or are fully
 * opaque, are only converted.
 */
#include "image/alpha_flatten.h"

#include "image/pixel_layout.h"

namespace fenx {

namespace {

constexpr uint32_t kOpaque = 255;
// Drawn pixels darker than this on average (0..255) are laid over white.
constexpr double kDarkInk = 127.5;

bool has_alpha(PixelLayout layout) {
  return layout == PixelLayout::gray_alpha8 || layout == PixelLayout::rgba8 ||
         layout == PixelLayout::rgba_f32;
}

// Integer luma with weights summing to 1000, so the result stays within 0..255.
uint32_t luma(const uint8_t* p) { return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000; }

}  // namespace

DecodedImage flatten_alpha(const DecodedImage& image) {
  if (!has_alpha(image.layout)) return convert_layout(image, PixelLayout::rgb8);
  const DecodedImage rgba = convert_layout(image, PixelLayout::rgba8);
  const size_t count = static_cast<size_t>(rgba.width) * rgba.height;
  double ink = 0.0, weight = 0.0;
  bool transparent = false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba.pixels.data() + i * 4;
    ink += static_cast<double>(luma(p)) * p[3];
    weight += p[3];
    transparent = transparent || p[3] < kOpaque;
  }
  if (!transparent) return convert_layout(rgba, PixelLayout::rgb8);
  // Fully transparent images have zero weight and get black. For example, black ink at any alpha
  // averages 0, below 127.5, so it goes over white.
  const uint32_t background = weight > 0.0 && ink / weight < kDarkInk ? kOpaque : 0;

  DecodedImage out;
  out.width = rgba.width;
  out.height = rgba.height;
  out.layout = PixelLayout::rgb8;
  out.pixels.resize(count * 3);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* p = rgba.pixels.data() + i * 4;
    // The result is c·a + bg·(255−a) over 255, rounded. At a = 128, c = 0, bg = 255: (32385 + 127)
    // / 255 gives 127.
    const uint32_t a = p[3];
    for (size_t c = 0; c < 3; ++c)
      out.pixels[i * 3 + c] =
          static_cast<uint8_t>((p[c] * a + background * (kOpaque - a) + kOpaque / 2) / kOpaque);
  }
  return out;
}

}  // namespace fenx
