/*
 * Encodes a tightly packed RGB buffer as a PNG in a std::string: the sizes are checked first, then
 * stb_image_write streams its output through a callback that appends to that string.
 */
#include "image/png_encoder.h"

#include <stb_image_write.h>

#include <climits>

namespace fenx {

namespace {

constexpr int kChannels = 3;

void append_bytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
}

}  // namespace

Result<std::string> encode_png_rgb(std::span<const uint8_t> rgb, uint32_t width, uint32_t height) {
  const uint64_t expected = uint64_t{width} * height * kChannels;
  // stb takes width, height and stride as int, hence the INT_MAX limits; the buffer must match
  // exactly, e.g. 2x1 needs 6 bytes.
  if (width == 0 || height == 0 || rgb.size() != expected || width > INT_MAX / kChannels || height > INT_MAX)
    return make_error("png encoding failed: " + std::to_string(width) + "x" + std::to_string(height) +
                      " image with " + std::to_string(rgb.size()) + " bytes of pixels");
  std::string out;
  // Rows are tightly packed, so the stride is width times three bytes.
  const int stride = static_cast<int>(width) * kChannels;
  if (stbi_write_png_to_func(append_bytes, &out, static_cast<int>(width), static_cast<int>(height), kChannels,
                             rgb.data(), stride) == 0)
    return make_error("png encoding failed");
  return out;
}

}  // namespace fenx
