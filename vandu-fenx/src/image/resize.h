#pragma once
// Resizing a decoded image, as the learned stages need it for their inputs.
#include <cstdint>

#include "image/decoded_image.h"

namespace fenx {

enum class ResizeFilter { triangle, catmull_rom };

// The image scaled to exactly width x height (both at least 1) with the given
// filter, edges clamped, each channel filtered on its own values (no colour
// space or alpha weighting). The layout stays the same.
DecodedImage resize_image(const DecodedImage& image, uint32_t width, uint32_t height, ResizeFilter filter);

}  // namespace fenx
