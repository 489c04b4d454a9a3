#pragma once
// Word spaces of a Latin line judged from the line image itself. The
// recogniser was trained mostly on Chinese text, which has no word spaces:
// it often lets a gap between words pass as blanks ("Syncyour") and now and
// then writes a space where there is none ("main ()"). The ink of the line
// tells: a word gap is an empty stretch of columns far wider than the gaps
// between the letters of a word.
#include <cstddef>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "stage_b/ocr/ppocr_lines.h"

namespace fenx {

// The empty column runs of a line image and the height of its ink, in
// pixels. Rows that are ink almost all along (a rule, a grid line, an
// underline) are left out: they would close every gap.
struct InkGaps {
  struct Run {
    size_t from = 0, to = 0;  // columns [from, to)
  };
  std::vector<Run> runs;  // between the first and the last inked column
  size_t ink_height = 0;  // 0 when the image holds no ink
};

// Ink is what differs from the commonest brightness by at least half the
// image's contrast.
InkGaps find_ink_gaps(const DecodedImage& rgb);

// The line's text rebuilt from its glyphs, with a space between two glyphs
// when the empty columns between their places are as wide as the line's
// word gaps (measured where the model wrote spaces, else a share of the ink
// height), and without the model's space where the columns there are no
// wider than a gap between letters. Pairs that never take a space (two
// digits, a closing sign after, an opening one before) are left as read.
// `image_width` is the width of the image the scores were read from.
std::string place_word_spaces(const DecodedLine& line, const InkGaps& gaps, size_t image_width);

}  // namespace fenx
