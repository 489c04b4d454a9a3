/*
 * Decodes the PNM family (P1 to P7) into gray, gray-alpha, RGB or RGBA bytes. A HeaderScanner
 * walks the text after the two-byte magic; plain and raw headers are read inline and P7's keyword
 * header by arbitrary_map_header, both yielding a Shape. Size checks against the remaining input
 * run before the raster is allocated, then samples are read per variant and scaled from maxval to
 * 0..255.
 */
#include <cctype>
#include <charconv>

#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {

constexpr uint32_t kMaxSampleValue = 65535;

class HeaderScanner {
 public:
  explicit HeaderScanner(std::string_view bytes) : bytes_(bytes) {}

  // The next decimal number, skipping white space and "#" comments.
  std::optional<uint32_t> number() {
    skip_space();
    size_t start = pos_;
    while (pos_ < bytes_.size() && std::isdigit(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    // At most nine digits, so any accepted value fits in uint32_t; an empty digit run means no
    // number.
    if (pos_ == start || pos_ - start > 9) return std::nullopt;
    uint32_t value = 0;
    std::from_chars(bytes_.data() + start, bytes_.data() + pos_, value);
    return value;
  }

  // The next word of a header line.
  std::string_view word() {
    skip_space();
    size_t start = pos_;
    while (pos_ < bytes_.size() && !std::isspace(static_cast<unsigned char>(bytes_[pos_]))) ++pos_;
    return bytes_.substr(start, pos_ - start);
  }

  // The raster of a raw format starts after exactly one white-space byte.
  bool one_space() {
    // A second white-space byte would already be raster data, so exactly one is consumed.
    if (pos_ >= bytes_.size() || !std::isspace(static_cast<unsigned char>(bytes_[pos_]))) return false;
    ++pos_;
    return true;
  }

  void skip_space() {
    while (pos_ < bytes_.size()) {
      // A comment runs up to its newline, which the next pass skips as white space.
      if (bytes_[pos_] == '#') {
        while (pos_ < bytes_.size() && bytes_[pos_] != '\n') ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(bytes_[pos_]))) {
        ++pos_;
      } else {
        break;
      }
    }
  }

  // A plain bitmap's digit, which need not be separated from the next one.
  std::optional<uint32_t> bit() {
    skip_space();
    // Only one character is read, so "0110" gives four bits.
    if (pos_ >= bytes_.size() || (bytes_[pos_] != '0' && bytes_[pos_] != '1')) return std::nullopt;
    return static_cast<uint32_t>(bytes_[pos_++] - '0');
  }

  std::string_view rest() const { return bytes_.substr(pos_); }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

struct Shape {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;  // channels
  // Default 1 stays for bitmaps, which carry no maxval.
  uint32_t maxval = 1;
};

PixelLayout layout_for(uint32_t depth) {
  constexpr PixelLayout kLayouts[] = {PixelLayout::gray8, PixelLayout::gray_alpha8, PixelLayout::rgb8,
                                      PixelLayout::rgba8};
  // Depth must be 1 to 4: P7 headers are checked for it and the other kinds set 1 or 3.
  return kLayouts[depth - 1];
}

uint8_t scale(uint32_t value, uint32_t maxval) {
  if (value >= maxval) return 255;
  // Rounded to nearest; value is below maxval <= 65535 here, so value * 255 fits. E.g. 512 of 1023
  // gives (130560 + 511) / 1023 = 128.
  return static_cast<uint8_t>((value * 255 + maxval / 2) / maxval);
}

std::optional<Shape> arbitrary_map_header(HeaderScanner& scan) {
  Shape shape;
  bool ended = false;
  // At most 16 fields are read, so a header without ENDHDR ends the loop; an unknown key or a key
  // without a number refuses the file.
  for (int fields = 0; fields < 16 && !ended; ++fields) {
    std::string_view key = scan.word();
    if (key == "ENDHDR") {
      ended = true;
    } else if (key == "TUPLTYPE") {
      // The tuple type's value is skipped; the layout comes from DEPTH alone.
      scan.word();
    } else {
      std::optional<uint32_t> value = scan.number();
      if (!value) return std::nullopt;
      if (key == "WIDTH")
        shape.width = *value;
      else if (key == "HEIGHT")
        shape.height = *value;
      else if (key == "DEPTH")
        shape.depth = *value;
      else if (key == "MAXVAL")
        shape.maxval = *value;
      else
        return std::nullopt;
    }
  }
  if (!ended || !scan.one_space() || shape.depth < 1 || shape.depth > 4) return std::nullopt;
  return shape;
}

}  // namespace

std::optional<DecodedImage> decode_pnm(std::string_view bytes) {
  if (bytes.size() < 3 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '7') return std::nullopt;
  const char kind = bytes[1];
  HeaderScanner scan(bytes.substr(2));
  Shape shape;
  if (kind == '7') {
    auto header = arbitrary_map_header(scan);
    if (!header) return std::nullopt;
    shape = *header;
  } else {
    auto width = scan.number();
    auto height = scan.number();
    if (!width || !height) return std::nullopt;
    shape.width = *width;
    shape.height = *height;
    // P3 and P6 are RGB, the other plain and raw kinds gray.
    shape.depth = (kind == '3' || kind == '6') ? 3 : 1;
    if (kind != '1' && kind != '4') {
      auto maxval = scan.number();
      if (!maxval) return std::nullopt;
      shape.maxval = *maxval;
    }
    // P4, P5 and P6 carry binary rasters that start right after one white-space byte.
    bool raw = kind >= '4';
    if (raw && !scan.one_space()) return std::nullopt;
  }
  if (shape.maxval == 0 || shape.maxval > kMaxSampleValue) return std::nullopt;
  if (!decoded_size_acceptable(shape.width, shape.height, shape.depth, 1)) return std::nullopt;
  const size_t count = size_t{shape.width} * shape.height * shape.depth;
  // Every sample takes at least one byte of input in each variant, so a claimed
  // size the file cannot hold is refused before the raster is allocated.
  if (scan.rest().size() < count / 8) return std::nullopt;
  // Plain variants need at least one byte, a digit, per sample.
  if ((kind == '1' || kind == '2' || kind == '3') && scan.rest().size() < count) return std::nullopt;
  DecodedImage image;
  image.width = shape.width;
  image.height = shape.height;
  image.layout = layout_for(shape.depth);
  if (kind == '1' || kind == '4') {
    // In bitmaps 1 is black.
    std::string_view raster = scan.rest();
    // P4 rows are padded to whole bytes: width 10 gives 2 bytes a row, and pixel 9 is bit 6 of the
    // row's second byte.
    const size_t row_bytes = (size_t{shape.width} + 7) / 8;
    if (kind == '4' && raster.size() / row_bytes < shape.height) return std::nullopt;
    image.pixels.resize(count);
    for (size_t y = 0; y < shape.height; ++y) {
      for (size_t x = 0; x < shape.width; ++x) {
        uint32_t bit = 0;
        if (kind == '4') {
          bit = (static_cast<uint8_t>(raster[y * row_bytes + x / 8]) >> (7 - x % 8)) & 1;
        } else {
          auto value = scan.bit();
          if (!value) return std::nullopt;
          bit = *value;
        }
        image.pixels[y * shape.width + x] = bit ? 0 : 255;
      }
    }
    return image;
  }
  image.pixels.resize(count);
  // Plain gray and RGB samples are decimal numbers in any spacing, one per sample in pixel order.
  if (kind == '2' || kind == '3') {
    for (size_t i = 0; i < count; ++i) {
      auto value = scan.number();
      if (!value) return std::nullopt;
      image.pixels[i] = scale(*value, shape.maxval);
    }
    return image;
  }
  std::string_view raster = scan.rest();
  // Samples above 255 take two big-endian bytes each; e.g. maxval 1023 with bytes 02 00 gives 512,
  // scaled to 128.
  const size_t sample_bytes = shape.maxval > 255 ? 2 : 1;
  if (raster.size() / sample_bytes < count) return std::nullopt;
  for (size_t i = 0; i < count; ++i) {
    uint32_t value = sample_bytes == 2 ? be16_at(raster, 2 * i) : byte_at(raster, i);
    image.pixels[i] = scale(value, shape.maxval);
  }
  return image;
}

}  // namespace fenx
