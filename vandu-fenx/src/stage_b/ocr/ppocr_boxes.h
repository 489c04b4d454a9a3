#pragma once
// The PP-OCR detector's geometry: the size of its input, and the text
// regions read off its probability map (threshold, row closing, 8-connected
// components, each component's smallest rotated rectangle in source pixels,
// grown back by the DB method's offset).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "stage_b/ocr/ppocr_geometry.h"

namespace fenx {

struct DetectorInputSize {
  uint32_t width = 0;
  uint32_t height = 0;
};

// The long side scaled down to at most 960 pixels, each side at least 32 and
// rounded up to a multiple of 32.
DetectorInputSize detector_input_size(uint32_t image_width, uint32_t image_height);

// Cells of a rows x columns map, row by row: 1 on, 0 off.
using CellMask = std::vector<uint8_t>;

enum class MaskPass { dilate, erode };

// Each cell from the cells of its own row within `radius` columns (the window
// clamped to the row): on when any is on (dilate) or when all are (erode).
CellMask dilate_mask(const CellMask& mask, size_t rows, size_t columns, size_t radius, MaskPass pass);

// The closing radius for a map this many cells wide.
size_t closing_radius(size_t map_columns);

// Inclusive bounding box of one component, in mask cells.
struct CellBox {
  size_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Bounding boxes of the 8-connected components of the on cells, in the order
// their first cell is met scanning row by row.
std::vector<CellBox> mask_components(const CellMask& mask, size_t rows, size_t columns);

// A box in source-image pixels.
struct TextBox {
  uint32_t left = 0, top = 0, width = 0, height = 0;
};

// One detected text line: its rotated rectangle in source pixels and the
// upright box around it, clamped to the image.
struct TextRegion {
  RotatedRect rect;
  TextBox bounds;
};

// The detector's text regions are shrunk kernels of the lines; this ratio
// grows them back (the offset is area x ratio / perimeter).
inline constexpr float kUnclipRatio = 1.5f;

// Every text region of a probability map of map_rows x map_columns values
// (row by row) for an image of the given size. Components whose mean
// probability is below 0.6 are noise and dropped.
std::vector<TextRegion> find_text_regions(const float* probabilities, size_t map_rows, size_t map_columns,
                                          uint32_t image_width, uint32_t image_height);
// As above with the row closing's radius given (a stitched map of a large
// image closes as a 960-cell map does).
std::vector<TextRegion> find_text_regions(const float* probabilities, size_t map_rows, size_t map_columns,
                                          uint32_t image_width, uint32_t image_height, size_t closing);

}  // namespace fenx
