#include <tinyexr.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "image/format_decoders.h"

namespace fenx {

namespace {

// The data window in the header says how large the image claims to be; it is
// checked before the pixels are decoded.
bool header_size_acceptable(std::string_view bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  EXRVersion version;
  if (ParseEXRVersionFromMemory(&version, data, bytes.size()) != TINYEXR_SUCCESS) return false;
  if (version.multipart || version.non_image) return false;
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
