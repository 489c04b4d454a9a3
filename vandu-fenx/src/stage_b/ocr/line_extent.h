#pragma once
// A detected line grown to the ink the detector left outside it. On small
// screen text the detector's region often stops short of a line's thin or
// isolated ends: the full stop after the last word, the stem of a leading
// "I", the tail of a closing bracket. Read without them, the line loses its
// last mark or reads its first letter as "[".
#include <cstddef>
#include <vector>

#include "image/decoded_image.h"
#include "stage_b/ocr/ppocr_geometry.h"

namespace fenx {

// The upright rectangle lines[index] of an 8-bit RGB image, its ends moved out
// along the line to take in ink that continues the line: each end grows
// while an inked column lies within a letter gap of it (a share of the
// line's height) in the rows where the line's letters stand, stopping at a
// rule (a column inked all the way down) and at the rectangles of the other
// lines. The grown end keeps a margin of background. Turned
// rectangles and images too flat to tell ink from background are returned
// unchanged.
RotatedRect grow_to_line_ink(const DecodedImage& rgb, const std::vector<RotatedRect>& lines, size_t index);

}  // namespace fenx
