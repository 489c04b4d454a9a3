// Windows icons: a directory of images, each a PNG or a headerless bitmap
// with an opacity mask. The largest image is decoded.
#include <array>

#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {

// Reserved word, type and image count, 2 bytes each.
constexpr size_t kDirectoryHeader = 6;
constexpr size_t kDirectoryEntry = 16;
// The size of the classic bitmap info header; larger headers are accepted as long as they fit in
// the data.
constexpr size_t kBitmapHeader = 40;
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

// Area comes from the directory bytes, not from the image itself; bits is 0 when the type gives no
// depth.
struct Entry {
  uint32_t area = 0;
  uint16_t bits = 0;
  uint32_t size = 0;
  uint32_t offset = 0;
};

// Rows are padded to 4 bytes. For example, 3 pixels at 24 bits make 72 bits, which becomes 12
// bytes; 16 pixels at 1 bit become 4 bytes.
size_t row_stride(uint32_t width, uint32_t bits) { return ((size_t{width} * bits + 31) / 32) * 4; }

// The bitmap form: the header's height covers the colour rows and the mask
// rows, both stored bottom-up.
std::optional<DecodedImage> decode_bitmap(std::string_view dib) {
  if (dib.size() < kBitmapHeader) return std::nullopt;
  const uint32_t header_size = le32_at(dib, 0);
  const int32_t width = static_cast<int32_t>(le32_at(dib, 4));
  const int32_t double_height = static_cast<int32_t>(le32_at(dib, 8));
  const uint16_t bits = le16_at(dib, 14);
  const uint32_t compression = le32_at(dib, 16);
  uint32_t colors = le32_at(dib, 32);
  // double_height must be at least 2, so that the colour height h is at least 1.
  if (header_size < kBitmapHeader || header_size > dib.size() || width <= 0 || double_height <= 1)
    return std::nullopt;
  // 0 is plain; 3 (channel masks) appears with 32-bit pixels in the usual order.
  if (compression != 0 && !(compression == 3 && bits == 32)) return std::nullopt;
  const uint32_t w = static_cast<uint32_t>(width);
  const uint32_t h = static_cast<uint32_t>(double_height) / 2;
  if (!decoded_size_acceptable(w, h, 4, 1)) return std::nullopt;
  static constexpr auto kBits = std::to_array<uint16_t>({1, 4, 8, 24, 32});
  bool known = false;
  for (uint16_t b : kBits) known = known || b == bits;
  if (!known) return std::nullopt;
  // With compression 3, three 4-byte channel masks follow the header before any palette.
  size_t palette_offset = header_size + (compression == 3 ? 12 : 0);
  // A count of 0, or one beyond what the depth can index, means the full palette of 2^bits
  // entries.
  if (bits <= 8 && (colors == 0 || colors > (1u << bits))) colors = 1u << bits;
  if (bits > 8) colors = 0;
  const size_t pixels_offset = palette_offset + size_t{colors} * 4;
  const size_t stride = row_stride(w, bits);
  const size_t mask_stride = row_stride(w, 1);
  // The colour rows must all be present, and the division keeps stride times h from overflowing.
  if (pixels_offset > dib.size() || (dib.size() - pixels_offset) / stride < h) return std::nullopt;
  const size_t mask_offset = pixels_offset + stride * h;
  // The mask is optional. Without it, alpha stays 255, or the stored byte for 32-bit pixels.
  const bool has_mask = dib.size() >= mask_offset && (dib.size() - mask_offset) / mask_stride >= h;

  DecodedImage image;
  image.width = w;
  image.height = h;
  image.layout = PixelLayout::rgba8;
  image.pixels.resize(size_t{w} * h * 4);
  bool any_alpha = false;
  for (uint32_t y = 0; y < h; ++y) {
    // Stored row h-1-y becomes output row y, because the bitmap is stored bottom-up.
    const size_t row = pixels_offset + size_t{h - 1 - y} * stride;
    for (uint32_t x = 0; x < w; ++x) {
      uint8_t* out = &image.pixels[(size_t{y} * w + x) * 4];
      if (bits <= 8) {
        size_t bit_pos = size_t{x} * bits;
        uint8_t packed = byte_at(dib, row + bit_pos / 8);
        // The leftmost pixel sits in the high bits. For example, with 4 bits and x = 1, bit_pos is
        // 4, the shift is 0, and the low nibble is taken.
        uint32_t index = (packed >> (8 - bits - bit_pos % 8)) & ((1u << bits) - 1);
        // An index past the palette falls back to entry 0.
        if (index >= colors) index = 0;
        size_t entry = palette_offset + size_t{index} * 4;
        // Palette entries are blue, green, red, reserved, and are swapped to RGB here.
        out[0] = byte_at(dib, entry + 2);
        out[1] = byte_at(dib, entry + 1);
        out[2] = byte_at(dib, entry);
        out[3] = 255;
      } else {
        size_t at = row + size_t{x} * (bits / 8);
        out[0] = byte_at(dib, at + 2);
        out[1] = byte_at(dib, at + 1);
        out[2] = byte_at(dib, at);
        out[3] = bits == 32 ? byte_at(dib, at + 3) : 255;
        any_alpha = any_alpha || (bits == 32 && out[3] != 0);
      }
    }
  }
  // Old 32-bit icons leave the alpha bytes at zero and rely on the mask.
  const bool use_mask = has_mask && (bits != 32 || !any_alpha);
  if (use_mask) {
    for (uint32_t y = 0; y < h; ++y) {
      const size_t row = mask_offset + size_t{h - 1 - y} * mask_stride;
      for (uint32_t x = 0; x < w; ++x) {
        // A set mask bit marks the pixel transparent.
        bool transparent = (byte_at(dib, row + x / 8) >> (7 - x % 8)) & 1;
        image.pixels[(size_t{y} * w + x) * 4 + 3] = transparent ? 0 : 255;
      }
    }
  }
  return image;
}

}  // namespace

std::optional<DecodedImage> decode_ico(std::string_view bytes) {
  if (bytes.size() < kDirectoryHeader || le16_at(bytes, 0) != 0) return std::nullopt;
  const uint16_t type = le16_at(bytes, 2);
  const uint16_t count = le16_at(bytes, 4);
  // Type 1 is an icon and type 2 a cursor; every directory entry must fit in the data.
  if ((type != 1 && type != 2) || count == 0 || bytes.size() < kDirectoryHeader + kDirectoryEntry * count) {
    return std::nullopt;
  }
  std::optional<Entry> best;
  for (uint16_t i = 0; i < count; ++i) {
    const size_t at = kDirectoryHeader + kDirectoryEntry * size_t{i};
    Entry entry;
    // A stored 0 stands for 256.
    uint32_t w = byte_at(bytes, at) == 0 ? 256 : byte_at(bytes, at);
    uint32_t h = byte_at(bytes, at + 1) == 0 ? 256 : byte_at(bytes, at + 1);
    entry.area = w * h;
    // For cursors these bytes are not read as a depth, so bits stays 0.
    entry.bits = type == 1 ? le16_at(bytes, at + 6) : 0;
    entry.size = le32_at(bytes, at + 8);
    entry.offset = le32_at(bytes, at + 12);
    // Entries that point past the data or are empty are skipped, not treated as errors.
    if (entry.offset >= bytes.size() || entry.size == 0) continue;
    // The largest area wins, then the deeper one; on a full tie the earlier entry stays.
    if (!best || entry.area > best->area || (entry.area == best->area && entry.bits > best->bits))
      best = entry;
  }
  if (!best) return std::nullopt;
  // Because offset is inside the data, substr only clamps an oversized size.
  std::string_view payload = bytes.substr(best->offset, best->size);
  // Embedded PNG images go through stb; anything else is read as a headerless bitmap.
  if (payload.starts_with(kPngSignature)) return decode_with_stb(payload);
  return decode_bitmap(payload);
}

}  // namespace fenx
