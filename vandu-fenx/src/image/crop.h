#pragma once
// Cutting a rectangle out of a decoded 8-bit image.
#include <cstdint>

#include "image/decoded_image.h"

namespace fenx {

// The pixels of the rectangle, clamped to the image; same layout.
DecodedImage crop_image(const DecodedImage& image, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height);

}  // namespace fenx
