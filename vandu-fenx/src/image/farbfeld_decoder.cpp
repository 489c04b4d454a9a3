/*
 * Decodes farbfeld: a 16-byte header ("farbfeld", big-endian width and height) followed by 16-bit
 * RGBA samples, each reduced to 8 bits.
 */
#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {
constexpr size_t kFarbfeldHeader = 16;     // magic, width, height
constexpr size_t kFarbfeldPixelBytes = 8;  // four 16-bit big-endian channels
}  // namespace

std::optional<DecodedImage> decode_farbfeld(std::string_view bytes) {
  if (bytes.size() < kFarbfeldHeader || !bytes.starts_with("farbfeld")) return std::nullopt;
  uint32_t width = be32_at(bytes, 8);
  uint32_t height = be32_at(bytes, 12);
  if (!decoded_size_acceptable(width, height, 4, 1)) return std::nullopt;
  const size_t count = size_t{width} * height;
  // Dividing the remaining bytes avoids overflow in count times 8, and trailing bytes are ignored.
  if ((bytes.size() - kFarbfeldHeader) / kFarbfeldPixelBytes < count) return std::nullopt;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgba8;
  image.pixels.resize(count * 4);
  for (size_t i = 0; i < count * 4; ++i) {
    uint32_t value = be16_at(bytes, kFarbfeldHeader + 2 * i);
    // Rounds to the nearest byte. For example, 65535 gives 255 and 32768 gives 128.
    image.pixels[i] = static_cast<uint8_t>((value * 255 + 32767) / 65535);
  }
  return image;
}

}  // namespace fenx
