#pragma once
// The reading order of recognised text lines: columns whole, left to right;
// within a column, rows top to bottom, each row left to right.
#include <string>
#include <vector>

#include "stage_b/ocr/ppocr_boxes.h"

namespace fenx {

struct PlacedLine {
  TextRegion region;
  std::string text;
};

// Lines are split into columns where a vertical gutter at least one line
// high runs between two groups of at least two lines each, both of which
// read as running text (their typical line is several times wider than
// high, so a table's narrow value column is not taken for one) and that
// stand side by side (most lines of one have a line of the other beside
// them, so a chat's bubbles, left and right in turn, are read in turn); otherwise a
// block is split at its widest horizontal gap, so that a heading above two
// columns goes first. In what is left, lines form one row when their
// centres lie within half a line height of each other, measured across the
// line's own direction (rotated text keeps its rows).
void sort_reading_order(std::vector<PlacedLine>& lines);

}  // namespace fenx
