#include "image/crop.h"

#include <algorithm>
#include <cstring>

namespace fenx {

DecodedImage crop_image(const DecodedImage& image, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height) {
  DecodedImage out;
  out.layout = image.layout;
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

}  // namespace fenx
