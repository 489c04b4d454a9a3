#include "stage_b/ocr/ppocr_boxes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace fenx {

namespace {

constexpr float kMaxDetectorSide = 960.0f;
constexpr uint32_t kMinDetectorSide = 32;
constexpr uint32_t kDetectorSideStep = 32;
constexpr float kOnProbability = 0.3f;
constexpr float kClosingShare = 0.012f;
constexpr size_t kMinClosingRadius = 2;
// A component must span more than this many cells each way.
constexpr size_t kMinComponentCells = 3;
// Padding around a box, as shares of its height.
constexpr float kVerticalPadShare = 0.3f;
constexpr float kHorizontalPadShare = 0.1f;

uint32_t detector_side(float scale, uint32_t side) {
  const auto scaled = static_cast<uint32_t>(std::trunc(scale * static_cast<float>(side)));
  const uint32_t at_least = std::max(scaled, kMinDetectorSide);
  return (at_least + kDetectorSideStep - 1) / kDetectorSideStep * kDetectorSideStep;
}

int64_t trunc_product(float a, float b) { return static_cast<int64_t>(std::trunc(a * b)); }

std::optional<TextBox> to_image_box(const CellBox& cells, float sx, float sy, uint32_t image_width,
                                    uint32_t image_height) {
  const auto h = static_cast<float>(cells.y1 - cells.y0 + 1);
  // Both pads follow the box's height: text lines are wider than tall.
  const int64_t pad_y = static_cast<int64_t>(std::trunc(h * kVerticalPadShare * sy));
  const int64_t pad_x = static_cast<int64_t>(std::trunc(h * kHorizontalPadShare * sy));
  const int64_t left = std::max<int64_t>(trunc_product(static_cast<float>(cells.x0), sx) - pad_x, 0);
  const int64_t top = std::max<int64_t>(trunc_product(static_cast<float>(cells.y0), sy) - pad_y, 0);
  const int64_t right =
      std::min<int64_t>(trunc_product(static_cast<float>(cells.x1 + 1), sx) + pad_x, image_width);
  const int64_t bottom =
      std::min<int64_t>(trunc_product(static_cast<float>(cells.y1 + 1), sy) + pad_y, image_height);
  if (left >= right || top >= bottom) return std::nullopt;
  return TextBox{static_cast<uint32_t>(left), static_cast<uint32_t>(top), static_cast<uint32_t>(right - left),
                 static_cast<uint32_t>(bottom - top)};
}

}  // namespace

DetectorInputSize detector_input_size(uint32_t image_width, uint32_t image_height) {
  const uint32_t long_side = std::max({image_width, image_height, 1u});
  const float scale = std::min(kMaxDetectorSide / static_cast<float>(long_side), 1.0f);
  return {detector_side(scale, image_width), detector_side(scale, image_height)};
}

CellMask dilate_mask(const CellMask& mask, size_t rows, size_t columns, size_t radius, MaskPass pass) {
  CellMask out(mask.size(), 0);
  const bool want = pass == MaskPass::dilate;
  for (size_t i = 0; i < rows; ++i) {
    const uint8_t* row = mask.data() + i * columns;
    for (size_t j = 0; j < columns; ++j) {
      const size_t first = j > radius ? j - radius : 0;
      const size_t last = std::min(columns - 1, j + radius);
      // Dilate: on when any window cell is on. Erode: off when any is off.
      bool found = false;
      for (size_t c = first; c <= last && !found; ++c) found = (row[c] != 0) == want;
      out[i * columns + j] = found == want ? 1 : 0;
    }
  }
  return out;
}

size_t closing_radius(size_t map_columns) {
  const auto radius = static_cast<size_t>(std::round(kClosingShare * static_cast<float>(map_columns)));
  return std::max(radius, kMinClosingRadius);
}

std::vector<CellBox> mask_components(const CellMask& mask, size_t rows, size_t columns) {
  std::vector<CellBox> boxes;
  std::vector<uint8_t> seen(mask.size(), 0);
  std::vector<size_t> pending;
  for (size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || seen[start]) continue;
    CellBox box{start % columns, start / columns, start % columns, start / columns};
    seen[start] = 1;
    pending.push_back(start);
    while (!pending.empty()) {
      const size_t cell = pending.back();
      pending.pop_back();
      const size_t y = cell / columns, x = cell % columns;
      box.x0 = std::min(box.x0, x);
      box.x1 = std::max(box.x1, x);
      box.y0 = std::min(box.y0, y);
      box.y1 = std::max(box.y1, y);
      for (size_t ny = y > 0 ? y - 1 : 0; ny <= std::min(rows - 1, y + 1); ++ny) {
        for (size_t nx = x > 0 ? x - 1 : 0; nx <= std::min(columns - 1, x + 1); ++nx) {
          const size_t next = ny * columns + nx;
          if (mask[next] && !seen[next]) {
            seen[next] = 1;
            pending.push_back(next);
          }
        }
      }
    }
    boxes.push_back(box);
  }
  return boxes;
}

std::vector<TextBox> find_text_boxes(const float* probabilities, size_t map_rows, size_t map_columns,
                                     uint32_t image_width, uint32_t image_height) {
  std::vector<TextBox> boxes;
  if (map_rows == 0 || map_columns == 0) return boxes;
  CellMask mask(map_rows * map_columns);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = probabilities[i] > kOnProbability ? 1 : 0;
  // Closing along rows joins the letters and words of one line; rows are
  // never mixed, so lines stay apart.
  const size_t radius = closing_radius(map_columns);
  const CellMask closed = dilate_mask(dilate_mask(mask, map_rows, map_columns, radius, MaskPass::dilate),
                                      map_rows, map_columns, radius, MaskPass::erode);
  const float sx = static_cast<float>(image_width) / static_cast<float>(map_columns);
  const float sy = static_cast<float>(image_height) / static_cast<float>(map_rows);
  for (const CellBox& cells : mask_components(closed, map_rows, map_columns)) {
    if (cells.x1 - cells.x0 + 1 <= kMinComponentCells || cells.y1 - cells.y0 + 1 <= kMinComponentCells)
      continue;
    if (auto box = to_image_box(cells, sx, sy, image_width, image_height)) boxes.push_back(*box);
  }
  return boxes;
}

}  // namespace fenx
