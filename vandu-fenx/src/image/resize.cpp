#include "image/resize.h"

#include <stb_image_resize.h>

namespace fenx {

DecodedImage resize_image(const DecodedImage& image, uint32_t width, uint32_t height, ResizeFilter filter) {
  DecodedImage out;
  out.layout = image.layout;
  if (width == 0 || height == 0 || image.width == 0 || image.height == 0) return out;
  out.width = width;
  out.height = height;
  const int channels = static_cast<int>(channel_count(image.layout));
  const stbir_filter kind =
      filter == ResizeFilter::triangle ? STBIR_FILTER_TRIANGLE : STBIR_FILTER_CATMULLROM;
  const int in_w = static_cast<int>(image.width);
  const int in_h = static_cast<int>(image.height);
  const int out_w = static_cast<int>(width);
  const int out_h = static_cast<int>(height);
  if (is_float_layout(image.layout)) {
    out.samples.resize(size_t{width} * height * channels);
    stbir_resize_float_generic(image.samples.data(), in_w, in_h, 0, out.samples.data(), out_w, out_h, 0,
                               channels, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, kind,
                               STBIR_COLORSPACE_LINEAR, nullptr);
  } else {
    out.pixels.resize(size_t{width} * height * channels);
    stbir_resize_uint8_generic(image.pixels.data(), in_w, in_h, 0, out.pixels.data(), out_w, out_h, 0,
                               channels, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP, kind,
                               STBIR_COLORSPACE_LINEAR, nullptr);
  }
  return out;
}

}  // namespace fenx
