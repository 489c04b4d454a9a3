// JPEG, PNG, GIF, BMP and TGA through stb_image.
#include <stb_image.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "image/format_decoders.h"

namespace fenx {

namespace {

constexpr PixelLayout kLayoutByChannels[] = {PixelLayout::gray8, PixelLayout::gray8, PixelLayout::gray_alpha8,
                                             PixelLayout::rgb8, PixelLayout::rgba8};

struct Header {
  int width = 0;
  int height = 0;
  int channels = 0;
};

// Reads only the header, so that an absurd claimed size is refused before
// anything is allocated for it.
std::optional<Header> read_header(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  Header header;
  if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                            &header.width, &header.height, &header.channels) == 0) {
    return std::nullopt;
  }
  if (header.channels < 1 || header.channels > 4) return std::nullopt;
  return header;
}

// The reader fills what a truncated file lacks, so a few bytes could claim a
// huge picture and take long to decode. Each format's coding has a most
// pixels one input byte can describe (a deflated row of 1-bit pixels, an LZW
// string, a near-empty JPEG block, a run-length packet); an image with more
// pixels than its bytes allow is refused. Small pictures are always tried.
constexpr uint64_t kAlwaysTriedPixels = 4u << 20;

uint64_t max_pixels_per_byte(std::string_view bytes) {
  struct Coding {
    std::string_view magic;
    uint64_t pixels_per_byte;
  };
  static constexpr Coding kCodings[] = {
      {"\x89PNG", 8256},
      {"GIF8", 8192},
      {"\xFF\xD8", 1024},
      {"BM", 255},
  };
  for (const Coding& coding : kCodings) {
    if (bytes.starts_with(coding.magic)) return coding.pixels_per_byte;
  }
  return 128;  // run-length coded TGA
}

bool plausible_for_length(std::string_view bytes, const Header& header) {
  const uint64_t pixels = uint64_t(header.width) * uint64_t(header.height);
  return pixels <= kAlwaysTriedPixels || pixels / max_pixels_per_byte(bytes) <= bytes.size();
}

}  // namespace

std::optional<DecodedImage> decode_with_stb(std::string_view bytes) {
  std::optional<Header> header = read_header(bytes);
  if (!header || !decoded_size_acceptable(header->width, header->height, header->channels, 1) ||
      !plausible_for_length(bytes, *header)) {
    return std::nullopt;
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, decltype(&stbi_image_free)> data(
      stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()),
                            &width, &height, &channels, 0),
      &stbi_image_free);
  if (!data || channels < 1 || channels > 4) return std::nullopt;
  DecodedImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.layout = kLayoutByChannels[channels];
  image.pixels.assign(data.get(), data.get() + size_t{image.width} * image.height * channels);
  return image;
}

}  // namespace fenx
