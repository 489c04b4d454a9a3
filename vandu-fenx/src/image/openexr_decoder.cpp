#include <tinyexr.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/format_decoders.h"
#include "util/byte_order.h"

namespace fenx {

namespace {

// Attributes every single-part image header holds, with the type each must
// have. The EXR library leaks memory on headers where one has another type, so
// the header is checked here before the library sees it.
struct RequiredAttribute {
  std::string_view name;
  std::string_view type;
};
constexpr auto kRequiredAttributes = std::to_array<RequiredAttribute>({
    {"channels", "chlist"},
    {"compression", "compression"},
    {"dataWindow", "box2i"},
    {"displayWindow", "box2i"},
    {"lineOrder", "lineOrder"},
    {"pixelAspectRatio", "float"},
    {"screenWindowCenter", "v2f"},
    {"screenWindowWidth", "float"},
});
constexpr size_t kMagicAndVersion = 8;
constexpr size_t kMaxAttributes = 1024;

// The text up to the next zero byte at `pos`, or nothing at the end of data.
std::optional<std::string_view> zero_terminated(std::string_view bytes, size_t& pos) {
  size_t end = bytes.find('\0', pos);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view text = bytes.substr(pos, end - pos);
  pos = end + 1;
  return text;
}

bool header_well_formed(std::string_view bytes) {
  std::vector<std::string_view> seen;
  size_t pos = kMagicAndVersion;
  for (size_t count = 0; count < kMaxAttributes; ++count) {
    auto name = zero_terminated(bytes, pos);
    if (!name) return false;
    if (name->empty()) break;
    auto type = zero_terminated(bytes, pos);
    if (!type || pos + 4 > bytes.size()) return false;
    const uint32_t size = le32_at(bytes, pos);
    pos += 4;
    if (size > bytes.size() - pos) return false;
    pos += size;
    if (std::find(seen.begin(), seen.end(), *name) != seen.end()) return false;
    seen.push_back(*name);
    for (const RequiredAttribute& required : kRequiredAttributes) {
      if (*name == required.name && *type != required.type) return false;
    }
  }
  return std::all_of(kRequiredAttributes.begin(), kRequiredAttributes.end(), [&](const RequiredAttribute& r) {
    return std::find(seen.begin(), seen.end(), r.name) != seen.end();
  });
}

// Freed also after a failed parse, which can leave fields allocated.
struct ParsedHeader {
  EXRHeader header;
  ParsedHeader() { InitEXRHeader(&header); }
  ~ParsedHeader() { FreeEXRHeader(&header); }
};

// Parses the header and checks the size the data window claims, before any
// pixel is decoded. Tiled and multi-part files are left out.
bool parse_header(std::string_view bytes, ParsedHeader& out) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXRVersion version;
  if (ParseEXRVersionFromMemory(&version, data, bytes.size()) != TINYEXR_SUCCESS) return false;
  if (version.multipart || version.non_image || version.tiled || !header_well_formed(bytes)) return false;
  const char* error = nullptr;
  const bool parsed =
      ParseEXRHeaderFromMemory(&out.header, &version, data, bytes.size(), &error) == TINYEXR_SUCCESS;
  if (error != nullptr) FreeEXRErrorMessage(error);
  if (!parsed || out.header.tiled || out.header.num_channels <= 0) return false;
  const EXRBox2i& window = out.header.data_window;
  int64_t width = int64_t{window.max_x} - window.min_x + 1;
  int64_t height = int64_t{window.max_y} - window.min_y + 1;
  return width > 0 && height > 0 && decoded_size_acceptable(width, height, 4, sizeof(float));
}

// RGBA from the channels named R, G, B and A; a gray image has only Y.
DecodedImage to_rgba(const EXRHeader& header, const EXRImage& exr) {
  const float* planes[4] = {nullptr, nullptr, nullptr, nullptr};
  const float* luminance = nullptr;
  constexpr std::string_view kNames[4] = {"R", "G", "B", "A"};
  for (int c = 0; c < header.num_channels; ++c) {
    if (header.requested_pixel_types[c] != TINYEXR_PIXELTYPE_FLOAT || exr.images[c] == nullptr) continue;
    std::string_view name = header.channels[c].name;
    const auto* plane = reinterpret_cast<const float*>(exr.images[c]);
    for (int k = 0; k < 4; ++k) {
      if (name == kNames[k]) planes[k] = plane;
    }
    if (name == "Y") luminance = plane;
  }
  DecodedImage image;
  image.width = static_cast<uint32_t>(exr.width);
  image.height = static_cast<uint32_t>(exr.height);
  image.layout = PixelLayout::rgba_f32;
  const size_t count = size_t{image.width} * image.height;
  image.samples.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    for (int k = 0; k < 3; ++k) {
      const float* plane = planes[k] != nullptr ? planes[k] : luminance;
      image.samples[4 * i + k] = plane != nullptr ? plane[i] : 0.0f;
    }
    image.samples[4 * i + 3] = planes[3] != nullptr ? planes[3][i] : 1.0f;
  }
  return image;
}

}  // namespace

std::optional<DecodedImage> decode_openexr(std::string_view bytes) {
  ParsedHeader parsed;
  if (!parse_header(bytes, parsed)) return std::nullopt;
  EXRHeader& header = parsed.header;
  for (int c = 0; c < header.num_channels; ++c) {
    if (header.pixel_types[c] == TINYEXR_PIXELTYPE_HALF)
      header.requested_pixel_types[c] = TINYEXR_PIXELTYPE_FLOAT;
  }
  EXRImage exr;
  InitEXRImage(&exr);
  // When decoding fails part-way, the library frees the image itself but only
  // as many channel buffers as the image records; recording them all up front
  // lets it free every one. It does not clear its pointers then, so the image
  // is freed here only after a successful load.
  exr.num_channels = header.num_channels;
  const char* error = nullptr;
  int status = LoadEXRImageFromMemory(&exr, &header, reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), &error);
  if (error != nullptr) FreeEXRErrorMessage(error);
  if (status != TINYEXR_SUCCESS) return std::nullopt;
  std::optional<DecodedImage> image;
  if (exr.images != nullptr && exr.width > 0 && exr.height > 0 && exr.num_channels == header.num_channels) {
    image = to_rgba(header, exr);
  }
  FreeEXRImage(&exr);
  return image;
}

}  // namespace fenx
