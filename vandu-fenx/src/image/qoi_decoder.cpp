#include <cstdlib>
#include <memory>

#include "image/decoded_image.h"

// The format's own limit, lowered to the one every decoder here keeps.
#define QOI_PIXELS_MAX ((unsigned int)(fenx::kMaxDecodedBytes / 4))
#define QOI_IMPLEMENTATION
#include <qoi.h>

#include <climits>

#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {
constexpr size_t kQoiHeader = 14;
constexpr size_t kQoiEndMarker = 8;
// The longest run one byte of the stream can describe.
constexpr uint64_t kQoiMaxPixelsPerByte = 62;
}  // namespace

std::optional<DecodedImage> decode_qoi(std::string_view bytes) {
  if (bytes.size() < kQoiHeader + kQoiEndMarker || bytes.size() > static_cast<size_t>(INT_MAX))
    return std::nullopt;
  // The decoder repeats the last pixel past the end of the data, so a few
  // bytes could claim a huge image; a stream too short for its size is refused.
  const uint64_t claimed = uint64_t{be32_at(bytes, 4)} * be32_at(bytes, 8);
  if ((bytes.size() - kQoiHeader - kQoiEndMarker) * kQoiMaxPixelsPerByte < claimed) return std::nullopt;
  qoi_desc desc;
  void* pixels = qoi_decode(bytes.data(), static_cast<int>(bytes.size()), &desc, 0);
  std::unique_ptr<void, decltype(&std::free)> owned(pixels, &std::free);
  if (!owned || (desc.channels != 3 && desc.channels != 4)) return std::nullopt;
  DecodedImage image;
  image.width = desc.width;
  image.height = desc.height;
  image.layout = desc.channels == 4 ? PixelLayout::rgba8 : PixelLayout::rgb8;
  const auto* data = static_cast<const uint8_t*>(pixels);
  image.pixels.assign(data, data + size_t{desc.width} * desc.height * desc.channels);
  return image;
}

}  // namespace fenx
