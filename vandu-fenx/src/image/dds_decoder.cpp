// The DirectDraw Surface container: block-compressed surfaces go to libsquish,
// uncompressed ones are unpacked by their channel masks. Only the first
// surface (top mip level, first array slice) is decoded.
#include <squish.h>

#include <array>
#include <bit>

#include "image/format_decoders.h"
#include "platform/dynamic_library.h"
#include "util/byte_order.h"

namespace fenx {

namespace {

constexpr size_t kHeaderEnd = 128;    // magic and the 124-byte header
constexpr size_t kExtendedEnd = 148;  // with the extended header that names a format by number
constexpr size_t kPixelFormat = 76;
constexpr uint32_t kFlagAlphaPixels = 0x1;
constexpr uint32_t kFlagFourCC = 0x4;
constexpr uint32_t kFlagRgb = 0x40;
constexpr uint32_t kFlagLuminance = 0x20000;

constexpr uint32_t fourcc(const char (&code)[5]) { return le32_at(std::string_view(code, 4), 0); }

struct BlockFormat {
  uint32_t code;  // a four-character code, or a format number of the extended header
  bool extended;
  int squish_flags;
};

constexpr auto kBlockFormats = std::to_array<BlockFormat>({
    {fourcc("DXT1"), false, squish::kDxt1},
    {fourcc("DXT2"), false, squish::kDxt3},
    {fourcc("DXT3"), false, squish::kDxt3},
    {fourcc("DXT4"), false, squish::kDxt5},
    {fourcc("DXT5"), false, squish::kDxt5},
    {fourcc("ATI1"), false, squish::kBc4},
    {fourcc("BC4U"), false, squish::kBc4},
    {fourcc("ATI2"), false, squish::kBc5},
    {fourcc("BC5U"), false, squish::kBc5},
    {70, true, squish::kDxt1},
    {71, true, squish::kDxt1},
    {72, true, squish::kDxt1},
    {73, true, squish::kDxt3},
    {74, true, squish::kDxt3},
    {75, true, squish::kDxt3},
    {76, true, squish::kDxt5},
    {77, true, squish::kDxt5},
    {78, true, squish::kDxt5},
    {79, true, squish::kBc4},
    {80, true, squish::kBc4},
    {82, true, squish::kBc5},
    {83, true, squish::kBc5},
});

// libsquish decodes the blocks on OpenMP workers, so it is bound on the first
// compressed surface instead of being linked: a linked OpenMP runtime would
// start with the process and read its settings before start-up has put them
// in place (see prepare_openmp_environment).
constexpr const char* kSquishLibraryFile = "libsquish.so.0";
// squish::DecompressImage(u8* rgba, int width, int height, void const* blocks,
// int flags), by its C++ symbol name.
constexpr const char* kDecompressImageSymbol = "_ZN6squish15DecompressImageEPhiiPKvi";
using DecompressImageFn = void (*)(squish::u8*, int, int, const void*, int);

// Null when the library or the function cannot be had.
DecompressImageFn decompress_image() {
  static const DecompressImageFn bound = []() -> DecompressImageFn {
    auto lib = platform::DynamicLibrary::open(kSquishLibraryFile);
    if (!lib.ok()) return nullptr;
    return reinterpret_cast<DecompressImageFn>(lib->symbol(kDecompressImageSymbol));
  }();
  return bound;
}

struct ChannelMasks {
  uint32_t bits;                  // per pixel: 8, 16, 24 or 32
  std::array<uint32_t, 4> masks;  // red, green, blue, alpha (0: absent)
};

// Uncompressed formats named by the extended header.
std::optional<ChannelMasks> extended_masks(uint32_t format) {
  switch (format) {
    case 28:
    case 29:
      return ChannelMasks{32, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}};
    case 87:
    case 91:
      return ChannelMasks{32, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}};
    case 88:
    case 93:
      return ChannelMasks{32, {0xFF0000, 0xFF00, 0xFF, 0}};
    default:
      return std::nullopt;
  }
}

uint8_t channel_value(uint32_t pixel, uint32_t mask) {
  if (mask == 0) return 255;
  uint32_t shift = static_cast<uint32_t>(std::countr_zero(mask));
  uint32_t max = mask >> shift;
  uint32_t value = (pixel & mask) >> shift;
  return static_cast<uint8_t>((uint64_t{value} * 255 + max / 2) / max);
}

std::optional<DecodedImage> decode_blocks(std::string_view data, uint32_t width, uint32_t height, int flags) {
  const size_t block_bytes = (flags & (squish::kDxt1 | squish::kBc4)) ? 8 : 16;
  const size_t blocks = ((size_t{width} + 3) / 4) * ((size_t{height} + 3) / 4);
  if (data.size() / block_bytes < blocks) return std::nullopt;
  const DecompressImageFn decompress = decompress_image();
  if (!decompress) return std::nullopt;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgba8;
  image.pixels.resize(size_t{width} * height * 4);
  decompress(image.pixels.data(), static_cast<int>(width), static_cast<int>(height), data.data(), flags);
  return image;
}

std::optional<DecodedImage> decode_masked(std::string_view data, uint32_t width, uint32_t height,
                                          const ChannelMasks& format, bool luminance) {
  if (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) return std::nullopt;
  const size_t pixel_bytes = format.bits / 8;
  const size_t count = size_t{width} * height;
  if (data.size() / pixel_bytes < count) return std::nullopt;
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgba8;
  image.pixels.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    uint32_t pixel = 0;
    for (size_t k = 0; k < pixel_bytes; ++k) pixel |= uint32_t{byte_at(data, i * pixel_bytes + k)} << (8 * k);
    uint8_t* out = &image.pixels[4 * i];
    if (luminance) {
      out[0] = out[1] = out[2] = channel_value(pixel, format.masks[0]);
    } else {
      for (int c = 0; c < 3; ++c) out[c] = channel_value(pixel, format.masks[c]);
    }
    out[3] = channel_value(pixel, format.masks[3]);
  }
  return image;
}

}  // namespace

std::optional<DecodedImage> decode_dds(std::string_view bytes) {
  if (bytes.size() < kHeaderEnd || !bytes.starts_with("DDS ") || le32_at(bytes, 4) != 124)
    return std::nullopt;
  const uint32_t height = le32_at(bytes, 12);
  const uint32_t width = le32_at(bytes, 16);
  if (!decoded_size_acceptable(width, height, 4, 1)) return std::nullopt;
  const uint32_t flags = le32_at(bytes, kPixelFormat + 4);
  const uint32_t code = le32_at(bytes, kPixelFormat + 8);
  if (flags & kFlagFourCC) {
    bool extended = code == fourcc("DX10");
    if (extended && bytes.size() < kExtendedEnd) return std::nullopt;
    const uint32_t format = extended ? le32_at(bytes, kHeaderEnd) : code;
    std::string_view data = bytes.substr(extended ? kExtendedEnd : kHeaderEnd);
    for (const BlockFormat& row : kBlockFormats) {
      if (row.code == format && row.extended == extended)
        return decode_blocks(data, width, height, row.squish_flags);
    }
    if (extended) {
      if (auto masks = extended_masks(format)) return decode_masked(data, width, height, *masks, false);
    }
    return std::nullopt;
  }
  if (!(flags & (kFlagRgb | kFlagLuminance))) return std::nullopt;
  ChannelMasks masks{le32_at(bytes, kPixelFormat + 12),
                     {le32_at(bytes, kPixelFormat + 16), le32_at(bytes, kPixelFormat + 20),
                      le32_at(bytes, kPixelFormat + 24), 0}};
  if (flags & kFlagAlphaPixels) masks.masks[3] = le32_at(bytes, kPixelFormat + 28);
  return decode_masked(bytes.substr(kHeaderEnd), width, height, masks, (flags & kFlagLuminance) != 0);
}

}  // namespace fenx
