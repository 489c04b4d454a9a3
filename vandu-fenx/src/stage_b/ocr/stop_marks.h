#pragma once
// Full stops that are commas. At screen sizes (13 to 16 px text) a comma is
// a pixel or two wide, and the recogniser, trained mostly on Chinese text,
// often reads the comma after a word as a full stop ("Tuesday. October").
// The ink tells them apart: a comma's tail hangs below the line's baseline,
// a full stop sits on it. The baseline and the x-height that scales the
// measures are the line's own, read off the row profile of the letters
// around each mark, so that they hold in every face and at every size.
#include "image/decoded_image.h"
#include "stage_b/ocr/ppocr_lines.h"

namespace fenx {

// The line with every "." whose mark reaches below the baseline of the
// letters around it written as ",", in its glyphs and its text. `rgb` is the image
// the scores were read from. Marks merged with a letter, lines without
// enough ink to measure and other glyphs are left as read.
DecodedLine restore_commas(DecodedLine line, const DecodedImage& rgb);

}  // namespace fenx
