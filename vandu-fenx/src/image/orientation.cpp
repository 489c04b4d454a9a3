#include "image/orientation.h"

#include <optional>

#include "image/exif_reader.h"

namespace fenx {

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kUpright = 1;
constexpr uint16_t kLastOrientation = 8;

// Where a shown pixel (x, y) comes from in the stored image (w wide, h high):
// stored (x, y), or (y, x) when transposed, then each coordinate mirrored as
// the flags say.
struct SourceMap {
  bool swap;      // the shown image is the stored one transposed
  bool mirror_x;  // the stored column counts from the right
  bool mirror_y;  // the stored row counts from the bottom
};

// Indexed by orientation - 1.
constexpr SourceMap kMaps[] = {
    {false, false, false},  // 1
    {false, true, false},   // 2 mirrored
    {false, true, true},    // 3 half turn
    {false, false, true},   // 4 flipped
    {true, false, false},   // 5 transposed
    {true, false, true},    // 6 quarter turn clockwise
    {true, true, true},     // 7 transversed
    {true, true, false},    // 8 quarter turn anticlockwise
};

template <typename Sample>
std::vector<Sample> remap(const std::vector<Sample>& from, uint32_t w, uint32_t h, size_t channels,
                          const SourceMap& map) {
  const uint32_t out_w = map.swap ? h : w, out_h = map.swap ? w : h;
  std::vector<Sample> to(from.size());
  for (uint32_t y = 0; y < out_h; ++y) {
    for (uint32_t x = 0; x < out_w; ++x) {
      // In the transposed case the shown (x, y) reads stored (y, x).
      uint32_t sx = map.swap ? y : x, sy = map.swap ? x : y;
      if (map.mirror_x) sx = w - 1 - sx;
      if (map.mirror_y) sy = h - 1 - sy;
      const size_t src = (static_cast<size_t>(sy) * w + sx) * channels;
      const size_t dst = (static_cast<size_t>(y) * out_w + x) * channels;
      for (size_t c = 0; c < channels; ++c) to[dst + c] = from[src + c];
    }
  }
  return to;
}

}  // namespace

uint16_t exif_orientation(std::string_view bytes) {
  std::optional<ExifData> exif = ExifData::read(bytes);
  if (!exif) return kUpright;
  const std::optional<uint16_t> value = exif->short_value(ExifDirectory::primary, kOrientationTag);
  if (!value || *value < kUpright || *value > kLastOrientation) return kUpright;
  return *value;
}

DecodedImage apply_orientation(DecodedImage image, uint16_t orientation) {
  if (orientation <= kUpright || orientation > kLastOrientation || image.width == 0 || image.height == 0)
    return image;
  const SourceMap& map = kMaps[orientation - 1];
  const size_t channels = channel_count(image.layout);
  if (is_float_layout(image.layout))
    image.samples = remap(image.samples, image.width, image.height, channels, map);
  else
    image.pixels = remap(image.pixels, image.width, image.height, channels, map);
  if (map.swap) std::swap(image.width, image.height);
  return image;
}

}  // namespace fenx
