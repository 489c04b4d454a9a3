// Radiance RGBE pictures: a text header, a resolution line, then scanlines
// either flat (four bytes a pixel) or run-length coded per channel. Decoded
// here because a truncated run-length scanline must end the decode, not loop.
#include <cmath>
#include <cstdio>
#include <string>

#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {

constexpr size_t kMaxHeaderBytes = 64 * 1024;
// Run-length coding is used only for scanlines of this width range.
constexpr uint32_t kMinRunLengthWidth = 8;
constexpr uint32_t kMaxRunLengthWidth = 0x7FFF;

float rgbe_component(uint8_t mantissa, uint8_t exponent) {
  if (exponent == 0) return 0.0f;
  return std::ldexp(static_cast<float>(mantissa), static_cast<int>(exponent) - (128 + 8));
}

class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}
  bool line(std::string& out) {
    size_t end = bytes_.find('\n', pos_);
    if (end == std::string_view::npos || end - pos_ > kMaxHeaderBytes) return false;
    out.assign(bytes_.substr(pos_, end - pos_));
    pos_ = end + 1;
    return true;
  }
  bool has(size_t count) const { return bytes_.size() - pos_ >= count; }
  uint8_t byte() { return byte_at(bytes_, pos_++); }
  uint8_t peek(size_t ahead) const { return byte_at(bytes_, pos_ + ahead); }
  uint16_t peek_be16(size_t ahead) const { return be16_at(bytes_, pos_ + ahead); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

// One run-length coded scanline into `rgbe` (width x 4 bytes, channel-planar
// runs). False when the data ends or a run overflows the line.
bool read_run_length_line(Reader& in, uint32_t width, std::vector<uint8_t>& rgbe) {
  for (int channel = 0; channel < 4; ++channel) {
    uint32_t x = 0;
    while (x < width) {
      if (!in.has(1)) return false;
      uint8_t count = in.byte();
      if (count > 128) {
        count -= 128;
        if (count > width - x || !in.has(1)) return false;
        uint8_t value = in.byte();
        for (uint8_t k = 0; k < count; ++k) rgbe[4 * (x++) + channel] = value;
      } else {
        if (count == 0 || count > width - x || !in.has(count)) return false;
        for (uint8_t k = 0; k < count; ++k) rgbe[4 * (x++) + channel] = in.byte();
      }
    }
  }
  return true;
}

}  // namespace

std::optional<DecodedImage> decode_radiance(std::string_view bytes) {
  Reader in(bytes);
  std::string line;
  if (!in.line(line) || !line.starts_with("#?")) return std::nullopt;
  bool rgbe_format = true;
  while (true) {
    if (!in.line(line)) return std::nullopt;
    if (line.empty()) break;
    if (line.starts_with("FORMAT=") && line != "FORMAT=32-bit_rle_rgbe") rgbe_format = false;
  }
  if (!rgbe_format || !in.line(line)) return std::nullopt;
  unsigned height = 0;
  unsigned width = 0;
  char tail = 0;
  // Only the usual orientation: top to bottom, left to right.
  if (std::sscanf(line.c_str(), "-Y %u +X %u%c", &height, &width, &tail) != 2) return std::nullopt;
  if (!decoded_size_acceptable(width, height, 3, sizeof(float))) return std::nullopt;
  // Each pixel takes at least a byte of input in any coding, so a claimed size
  // the file cannot hold is refused before allocating.
  if (!in.has(size_t{width} * height / 32)) return std::nullopt;

  DecodedImage image;
  image.width = width;
  image.height = height;
  image.layout = PixelLayout::rgb_f32;
  image.samples.resize(size_t{width} * height * 3);
  std::vector<uint8_t> rgbe(size_t{width} * 4);
  for (uint32_t y = 0; y < height; ++y) {
    const bool run_length = width >= kMinRunLengthWidth && width <= kMaxRunLengthWidth && in.has(4) &&
                            in.peek(0) == 2 && in.peek(1) == 2 && (in.peek(2) & 0x80) == 0;
    if (run_length) {
      if (in.peek_be16(2) != width) return std::nullopt;
      for (int k = 0; k < 4; ++k) in.byte();
      if (!read_run_length_line(in, width, rgbe)) return std::nullopt;
    } else {
      if (!in.has(size_t{width} * 4)) return std::nullopt;
      for (uint8_t& b : rgbe) b = in.byte();
    }
    float* row = &image.samples[size_t{y} * width * 3];
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t exponent = rgbe[4 * x + 3];
      for (int c = 0; c < 3; ++c) row[3 * x + c] = rgbe_component(rgbe[4 * x + c], exponent);
    }
  }
  return image;
}

}  // namespace fenx
