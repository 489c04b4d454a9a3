#pragma once
// PNG encoding in memory, for images fenx makes itself.
#include <cstdint>
#include <span>
#include <string>

#include "util/result.h"

namespace fenx {

// `rgb` holds width × height pixels of three bytes each, rows top to bottom.
Result<std::string> encode_png_rgb(std::span<const uint8_t> rgb, uint32_t width, uint32_t height);

}  // namespace fenx
