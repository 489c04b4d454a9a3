#pragma once
// Transparent images made opaque for readers that see only colour: what is
// drawn is laid over a background that contrasts with it, so that dark text
// on a transparent background does not become dark on black.
#include "image/decoded_image.h"

namespace fenx {

// The image as 8-bit RGB. Where it has alpha below opaque, its pixels are
// composited over white when what is drawn (weighted by alpha) is dark on
// average, else over black. Images without alpha are converted unchanged.
DecodedImage flatten_alpha(const DecodedImage& image);

}  // namespace fenx
