#pragma once
// Turning a decoded image the way its EXIF orientation says it is shown:
// cameras store the sensor's rows as they were and record the turn.
#include <cstdint>
#include <string_view>

#include "image/decoded_image.h"

namespace fenx {

// The EXIF orientation of the file's primary image (tag 0x0112), 1 to 8, or
// 1 when the file has none or an invalid one.
uint16_t exif_orientation(std::string_view bytes);

// The image as shown under an EXIF orientation: 2 mirrors, 3 turns by a half,
// 4 flips, 5 transposes, 6 turns a quarter clockwise, 7 transverses, 8 turns
// a quarter anticlockwise; 1 (or anything else) leaves it as it is.
DecodedImage apply_orientation(DecodedImage image, uint16_t orientation);

}  // namespace fenx
