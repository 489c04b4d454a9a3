#pragma once
// Cutting a rectangle out of a decoded 8-bit image, and growing one.
#include <cstdint>

#include "image/decoded_image.h"

namespace fenx {

// The pixels of the rectangle, clamped to the image; same layout.
DecodedImage crop_image(const DecodedImage& image, uint32_t left, uint32_t top, uint32_t width,
                        uint32_t height);

// The image grown to at least width x height, its last column and last row
// repeated into the new pixels; same layout. A side already as large stays.
DecodedImage extend_image(const DecodedImage& image, uint32_t width, uint32_t height);

}  // namespace fenx
