#pragma once
// The height of an image's smallest common text, read off its ink without a
// model. The detector needs text of some height at its input (the legible
// height of detector_tiles.h); an image whose smallest text is larger than
// that can be read at the scale that brings it down to that height, at a
// fraction of the pixels, while smaller text must be read at the image's
// own scale.
#include <cstdint>
#include <optional>

#include "image/decoded_image.h"

namespace fenx {

// The height in pixels of the text that at least a fifth of the image's
// lines of text are no higher than, measured from the top of its capitals
// and ascenders down to the baseline or the descenders (about four fifths
// of the text's size in pixels, as few letters reach below), or
// nothing when the image shows too few lines to tell (a photo, a drawing, a
// blank page). Lines are runs of rows in which strips of the image hold
// strokes, between rows that hold none. Needs 8-bit RGB.
std::optional<uint32_t> common_text_height(const DecodedImage& rgb);

}  // namespace fenx
