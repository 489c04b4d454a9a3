/*
 * Turns a decoded image into the vision encoder's input. qwen_resized_size picks a size near the
 * pixel budget in whole 32-pixel tokens. qwen_patches then resizes the image, converts it to RGB
 * and copies the normalised bytes of each 16-pixel patch into one float row. An image with a zero
 * side is first replaced by black pixels, and bytes are normalised through a table built once.
 * Patches are written window by window, so each 2 x 2 group that merges into one token sits in
 * consecutive rows.
 */
#include "stage_b/labeler/qwen_image_input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "image/pixel_layout.h"
#include "image/resize.h"

namespace fenx {

namespace {

// Token counts are clamped to this before the cast to uint64_t, and qwen_patches rejects any side
// above it, since both sides are later narrowed to uint32_t.
constexpr double kLargestSide = std::numeric_limits<uint32_t>::max();

// Nearest whole number of tokens, halves to even, at least one token.
uint64_t token_multiple(double scaled_side) {
  // Example: a scaled side of 80 is 2.5 tokens and rounds to 2 (64 pixels), while 112 is 3.5
  // tokens and rounds to 4 (128 pixels).
  double tokens = std::nearbyint(scaled_side / kQwenTokenSide);  // default mode: halves to even
  tokens = std::clamp(tokens, 0.0, kLargestSide);
  // A scaled side under 16 pixels rounds to 0 tokens and is raised to one, so every side is at
  // least 32.
  return std::max<uint64_t>(1, static_cast<uint64_t>(tokens)) * kQwenTokenSide;
}

// Normalised value of each channel byte: mean 0.5, deviation 0.5.
const std::array<float, 256>& normalised_bytes() {
  // The lambda runs only on the first call, and later calls share its table; byte 0 maps to -1 and
  // byte 255 maps to 1.
  static const std::array<float, 256> table = [] {
    std::array<float, 256> t{};
    for (size_t v = 0; v < t.size(); ++v) t[v] = (static_cast<float>(v) / 255.0f - 0.5f) * 2.0f;
    return t;
  }();
  return table;
}

// An image without pixels (a side of 0) is treated as black of the raised size.
DecodedImage with_pixels(const DecodedImage& image) {
  // An image whose sides are both nonzero is returned unchanged.
  if (image.width != 0 && image.height != 0) return image;
  DecodedImage black;
  black.width = std::max<uint32_t>(image.width, 1);
  black.height = std::max<uint32_t>(image.height, 1);
  black.layout = PixelLayout::rgb8;
  // Zero bytes in rgb8 are black; a 0 x 5 image becomes 1 x 5.
  black.pixels.assign(size_t{black.width} * black.height * kQwenChannels, 0);
  return black;
}

}  // namespace

QwenImageSize qwen_resized_size(uint32_t width, uint32_t height, uint32_t pixel_budget) {
  const double w = std::max<uint32_t>(width, 1);
  const double h = std::max<uint32_t>(height, 1);
  // The scale only ever shrinks. Example: for 1920 x 1080 with budget 200704, the scale is about
  // 0.311, so the sides become about 597.3 and 336.0, which round to 608 x 320. A budget of 0
  // gives 32 x 32.
  const double scale = std::min(1.0, std::sqrt(static_cast<double>(pixel_budget) / (w * h)));
  return {token_multiple(w * scale), token_multiple(h * scale)};
}

Result<QwenPatches> qwen_patches(const DecodedImage& image, uint32_t pixel_budget) {
  const QwenImageSize size = qwen_resized_size(image.width, image.height, pixel_budget);
  // Sizes that will not fit the uint32_t sides below are refused.
  if (size.width > kLargestSide || size.height > kLargestSide)
    return make_error("image too large for the vision encoder");
  const auto new_width = static_cast<uint32_t>(size.width);
  const auto new_height = static_cast<uint32_t>(size.height);

  const DecodedImage source = with_pixels(image);
  // Resizing is skipped when the size already matches, but the layout is still brought to rgb8.
  const DecodedImage rgb =
      (source.width == new_width && source.height == new_height)
          ? convert_layout(source, PixelLayout::rgb8)
          : convert_layout(resize_image(source, new_width, new_height, ResizeFilter::catmull_rom),
                           PixelLayout::rgb8);
  const size_t row_bytes = size_t{new_width} * kQwenChannels;
  // This guards every pixel read in the loop below.
  if (rgb.width != new_width || rgb.height != new_height || rgb.pixels.size() < row_bytes * new_height)
    return make_error("image could not be resized for the vision encoder");

  QwenPatches out;
  // Both sides are multiples of 32, so the patch counts are even and the 2 x 2 windows tile the
  // image exactly.
  out.patch_columns = new_width / kQwenPatchSide;
  out.patch_rows = new_height / kQwenPatchSide;
  const size_t patches = out.patch_count();
  const uint32_t windows_per_row = new_width / kQwenTokenSide;
  const auto& normalised = normalised_bytes();
  out.pixel_values.assign(patches * kQwenPatchValues, 0.0f);
  constexpr size_t kPatchesPerWindow = size_t{kQwenMergeSide} * kQwenMergeSide;
  constexpr size_t kFrameValues = size_t{kQwenPatchSide} * kQwenPatchSide;
  for (size_t k = 0; k < patches; ++k) {
    const size_t window = k / kPatchesPerWindow;
    // Example: k = 6 is window 1 with (k % 2) = 0 and ((k / 2) % 2) = 1, so it is the bottom-left
    // patch of the second window, at x0 = 32, y0 = 16.
    const size_t x0 = (window % windows_per_row) * kQwenTokenSide + (k % 2) * kQwenPatchSide;
    const size_t y0 = (window / windows_per_row) * kQwenTokenSide + ((k / 2) % 2) * kQwenPatchSide;
    float* row = out.pixel_values.data() + k * kQwenPatchValues;
    for (size_t channel = 0; channel < kQwenChannels; ++channel) {
      // Each channel holds two frames of 256 values, so channel c starts at c * 512.
      float* frame = row + channel * kQwenTemporalPatch * kFrameValues;
      for (size_t py = 0; py < kQwenPatchSide; ++py) {
        // The channel offset picks one of the interleaved bytes, and each pixel step is px * 3.
        const uint8_t* line = rgb.pixels.data() + (y0 + py) * row_bytes + x0 * kQwenChannels + channel;
        for (size_t px = 0; px < kQwenPatchSide; ++px)
          frame[py * kQwenPatchSide + px] = normalised[line[px * kQwenChannels]];
      }
      // The still image stands for both frames of the temporal patch.
      std::copy(frame, frame + kFrameValues, frame + kFrameValues);
    }
  }
  return out;
}

}  // namespace fenx
