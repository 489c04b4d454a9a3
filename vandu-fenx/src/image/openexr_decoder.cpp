#include <tinyexr.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/format_decoders.h"

namespace fenx {

namespace {

// Attributes every single-part image header holds, with the type each must
// have. The EXR library leaks memory on headers where one has another type, so
// the header is checked here before the library sees it.
struct RequiredAttribute {
  std::string_view name;
  std::string_view type;
};
constexpr std::array<RequiredAttribute, 8> kRequiredAttributes = {{
    {"channels", "chlist"},
    {"compression", "compression"},
    {"dataWindow", "box2i"},
    {"displayWindow", "box2i"},
    {"lineOrder", "lineOrder"},
    {"pixelAspectRatio", "float"},
    {"screenWindowCenter", "v2f"},
    {"screenWindowWidth", "float"},
}};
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
    const uint32_t size = static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos])) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 1])) << 8) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 2])) << 16) |
                          (static_cast<uint32_t>(static_cast<uint8_t>(bytes[pos + 3])) << 24);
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

// The data window in the header says how large the image claims to be; it is
// checked before the pixels are decoded.
bool header_size_acceptable(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXRVersion version;
  if (ParseEXRVersionFromMemory(&version, data, bytes.size()) != TINYEXR_SUCCESS) return false;
  if (version.multipart || version.non_image || !header_well_formed(bytes)) return false;
  EXRHeader header;
  InitEXRHeader(&header);
  const char* error = nullptr;
  bool ok = ParseEXRHeaderFromMemory(&header, &version, data, bytes.size(), &error) == TINYEXR_SUCCESS;
  if (error != nullptr) FreeEXRErrorMessage(error);
  if (ok) {
    int64_t width = int64_t{header.data_window.max_x} - header.data_window.min_x + 1;
    int64_t height = int64_t{header.data_window.max_y} - header.data_window.min_y + 1;
    ok = width > 0 && height > 0 && decoded_size_acceptable(width, height, 4, sizeof(float));
  }
  FreeEXRHeader(&header);
  return ok;
}

}  // namespace

std::optional<DecodedImage> decode_openexr(std::string_view bytes) {
  if (bytes.size() > static_cast<size_t>(INT_MAX) || !header_size_acceptable(bytes)) return std::nullopt;
  float* rgba = nullptr;
  int width = 0;
  int height = 0;
  const char* error = nullptr;
  int status = LoadEXRFromMemory(&rgba, &width, &height, reinterpret_cast<const unsigned char*>(bytes.data()),
                                 bytes.size(), &error);
  if (error != nullptr) FreeEXRErrorMessage(error);
  std::unique_ptr<float, decltype(&std::free)> owned(rgba, &std::free);
  if (status != TINYEXR_SUCCESS || !owned || width <= 0 || height <= 0) return std::nullopt;
  DecodedImage image;
  image.width = static_cast<uint32_t>(width);
  image.height = static_cast<uint32_t>(height);
  image.layout = PixelLayout::rgba_f32;
  image.samples.assign(rgba, rgba + size_t{image.width} * image.height * 4);
  return image;
}

}  // namespace fenx
