#include <cstdlib>
#include <memory>

#include "image/decoded_image.h"

// The format's own limit, lowered to the one every decoder here keeps.
#define QOI_PIXELS_MAX ((unsigned int)(fenx::kMaxDecodedBytes / 4))
#define QOI_IMPLEMENTATION
#include <qoi.h>

#include <climits>

#include "image/format_decoders.h"

namespace fenx {

std::optional<DecodedImage> decode_qoi(std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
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
