/*
 * Copies pixels in whole rows for cropping and growing an image. Both functions keep the source
 * layout and use channel_count as the bytes per pixel.
 */
#include "image/crop.h"

#include <algorithm>
#include <cstring>

namespace fenx {

DecodedImage crop_image(const DecodedImage& image, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height) {
  DecodedImage out;
  out.layout = image.layout;
  // Clamping the origin first keeps the width and height subtractions below from wrapping. For a
  // 100-wide image, left 90 with width 50 gives 10 columns, and left 120 gives 0.
  left = std::min(left, image.width);
  top = std::min(top, image.height);
  out.width = std::min(width, image.width - left);
  out.height = std::min(height, image.height - top);
  const size_t channels = channel_count(image.layout);
  const size_t row_bytes = static_cast<size_t>(out.width) * channels;
  out.pixels.resize(row_bytes * out.height);
  for (uint32_t y = 0; y < out.height; ++y)
    std::memcpy(out.pixels.data() + y * row_bytes,
                image.pixels.data() + ((static_cast<size_t>(top) + y) * image.width + left) * channels,
                row_bytes);
  return out;
}

DecodedImage extend_image(const DecodedImage& image, uint32_t width, uint32_t height) {
  // An empty image has no edge pixel to repeat, so it comes back as it is, as does one that
  // already covers both sides.
  if (image.width == 0 || image.height == 0 || (width <= image.width && height <= image.height)) return image;
  DecodedImage out;
  out.layout = image.layout;
  out.width = std::max(width, image.width);
  out.height = std::max(height, image.height);
  const size_t channels = channel_count(image.layout);
  const size_t in_row = static_cast<size_t>(image.width) * channels, out_row = size_t{out.width} * channels;
  out.pixels.resize(out_row * out.height);
  for (uint32_t y = 0; y < out.height; ++y) {
    // Rows past the original height copy its last row. Within each row, columns past the width
    // repeat its last pixel. A 2×2 grown to 4×3 has row 2 equal to row 1, and pixels 2 and 3 of
    // each row equal to pixel 1.
    const uint8_t* from = image.pixels.data() + std::min(y, image.height - 1) * in_row;
    uint8_t* to = out.pixels.data() + y * out_row;
    std::memcpy(to, from, in_row);
    for (size_t x = in_row; x < out_row; x += channels)
      std::memcpy(to + x, from + in_row - channels, channels);
  }
  return out;
}

}  // namespace fenx
