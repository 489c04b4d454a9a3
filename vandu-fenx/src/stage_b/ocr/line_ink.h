#pragma once
// Which pixels of a recognised line's image are ink. The measures made on a
// line's ink (word gaps, stop marks) need the same answer to it.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "image/decoded_image.h"

namespace fenx {

// Calls visit(y, ink) for each row of `rgb` that holds letters, `ink` having
// one byte per column (1 for ink). A pixel is ink when its brightness lies at
// least half the image's contrast away from the most common level (the
// background); a row inked along most of its width is a rule (a grid line,
// an underline) and is not visited. False, with nothing visited, when the
// image is not RGB or too flat to tell ink from background.
bool for_each_letter_row(const DecodedImage& rgb,
                         const std::function<void(size_t y, const std::vector<uint8_t>& ink)>& visit);

}  // namespace fenx
