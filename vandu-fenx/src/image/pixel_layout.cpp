/*
 * Pixel layout helpers: channel counts, the decoded-size limit, and conversion between layouts
 * through an intermediate float RGBA pixel. 8-bit samples are scaled to 0..1 when read, and
 * clamped and rounded when written back.
 */
#include "image/pixel_layout.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace fenx {

namespace {

struct Rgba {
  float r, g, b, a;  // 0..1 for 8-bit sources, unbounded for float ones
};

// Gray is spread to all three colour channels, and a missing alpha reads as 1.
Rgba read_pixel(const DecodedImage& image, size_t index) {
  const size_t channels = channel_count(image.layout);
  const size_t base = index * channels;
  auto sample = [&](size_t k) {
    return is_float_layout(image.layout) ? image.samples[base + k] : image.pixels[base + k] / 255.0f;
  };
  switch (image.layout) {
    case PixelLayout::gray8:
      return {sample(0), sample(0), sample(0), 1.0f};
    case PixelLayout::gray_alpha8:
      return {sample(0), sample(0), sample(0), sample(1)};
    case PixelLayout::rgb8:
    case PixelLayout::rgb_f32:
      return {sample(0), sample(1), sample(2), 1.0f};
    case PixelLayout::rgba8:
    case PixelLayout::rgba_f32:
      return {sample(0), sample(1), sample(2), sample(3)};
  }
  // Reached only by a value outside the listed enumerators.
  return {0, 0, 0, 1};
}

uint8_t to_byte(float value) {
  // Any comparison with NaN is false, so NaN falls into this branch and becomes 0.
  if (!(value > 0.0f)) return 0;  // also NaN
  if (value >= 1.0f) return 255;
  // For example, 0.5 gives 127.5, which rounds to 128.
  return static_cast<uint8_t>(std::lround(value * 255.0f));
}

// Rec. 601 luma weights, whose sum is 1.
float luma(const Rgba& p) { return 0.299f * p.r + 0.587f * p.g + 0.114f * p.b; }

}  // namespace

size_t channel_count(PixelLayout layout) {
  // Indexed by enumerator order, so it must follow the order of PixelLayout.
  static constexpr auto kChannels = std::to_array<size_t>({1, 2, 3, 4, 3, 4});
  return kChannels[static_cast<size_t>(layout)];
}

bool is_float_layout(PixelLayout layout) {
  return layout == PixelLayout::rgb_f32 || layout == PixelLayout::rgba_f32;
}

bool decoded_size_acceptable(uint64_t width, uint64_t height, uint64_t channels, uint64_t sample_bytes) {
  if (width == 0 || height == 0) return false;
  // Each factor is bounded first so the product cannot overflow.
  if (width > kMaxDecodedBytes || height > kMaxDecodedBytes) return false;
  // For example, rgba_f32 has 16 bytes per pixel, so at most 33554432 pixels are accepted.
  return width * height <= kMaxDecodedBytes / (channels * sample_bytes);
}

DecodedImage convert_layout(const DecodedImage& image, PixelLayout target) {
  // The same layout returns a copy.
  if (image.layout == target) return image;
  DecodedImage out;
  out.width = image.width;
  out.height = image.height;
  out.layout = target;
  const size_t count = size_t{image.width} * image.height;
  const size_t channels = channel_count(target);
  if (is_float_layout(target)) {
    out.samples.resize(count * channels);
  } else {
    out.pixels.resize(count * channels);
  }
  for (size_t i = 0; i < count; ++i) {
    Rgba p = read_pixel(image, i);
    std::array<float, 4> values{};
    switch (target) {
      case PixelLayout::gray8:
        // Gray targets drop alpha; gray_alpha keeps it.
        values = {luma(p), 0, 0, 0};
        break;
      case PixelLayout::gray_alpha8:
        values = {luma(p), p.a, 0, 0};
        break;
      // RGB targets write only the first three values, so alpha is dropped.
      default:
        values = {p.r, p.g, p.b, p.a};
        break;
    }
    for (size_t k = 0; k < channels; ++k) {
      if (is_float_layout(target)) {
        out.samples[i * channels + k] = values[k];
      } else {
        // Float targets keep values unclamped; byte targets clamp them to 0..255.
        out.pixels[i * channels + k] = to_byte(values[k]);
      }
    }
  }
  return out;
}

}  // namespace fenx
