#pragma once
// Conversion of a decoded image between pixel layouts.
#include "image/decoded_image.h"

namespace fenx {

// The image in `target` layout. Gray spreads to all colour channels, colour
// becomes gray by the Rec. 601 luma weights, a missing alpha is opaque, and
// float samples are clamped to 0..1 and scaled to 0..255 (no tone mapping).
DecodedImage convert_layout(const DecodedImage& image, PixelLayout target);

}  // namespace fenx
