#pragma once
// A line crop made ready for the recogniser. A crop of a table cell or an
// underlined link holds pieces of the rules around it, which the recogniser
// reads as strokes of letters ("Q2" as "QN"); a crop that ends right at the
// last glyph loses small marks there (a full stop, the tail of a comma).
#include <cstddef>

#include "image/decoded_image.h"

namespace fenx {

// The crop with its rules painted over in its background colour: rows that
// differ from the background almost all along, and columns near either end
// that do almost all the way down (the vertical rules of a grid). The
// background is the crop's commonest colour.
DecodedImage erase_rules(DecodedImage crop);

// The crop with a margin of its background colour at both ends, as wide as
// `share` of its height, so that the line's first and last marks do not sit
// on the edge.
DecodedImage pad_line_ends(const DecodedImage& crop, float share);

}  // namespace fenx
