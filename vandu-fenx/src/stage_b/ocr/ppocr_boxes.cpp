#include "stage_b/ocr/ppocr_boxes.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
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
// A kept component's mean probability over its own cells.
constexpr float kMinBoxScore = 0.6f;
// Regions turned by less than this (radians, about two degrees) are taken
// as upright, with the upright box around them: screen text is
// level, and the smallest rectangle around a level line's cells leans by a
// little when its ends differ (descenders at one end only). Read along the
// lean, a long line drifts through its crop by several pixels and loses the
// tops or tails of its letters.
constexpr float kUprightTurn = 0.035f;

uint32_t detector_side(float scale, uint32_t side) {
  const auto scaled = static_cast<uint32_t>(std::trunc(scale * static_cast<float>(side)));
  const uint32_t at_least = std::max(scaled, kMinDetectorSide);
  return (at_least + kDetectorSideStep - 1) / kDetectorSideStep * kDetectorSideStep;
}

// Cell indices of each 8-connected component, in the order its first cell is
// met scanning row by row.
std::vector<std::vector<size_t>> component_cells(const CellMask& mask, size_t rows, size_t columns) {
  std::vector<std::vector<size_t>> components;
  std::vector<uint8_t> seen(mask.size(), 0);
  std::vector<size_t> pending;
  for (size_t start = 0; start < mask.size(); ++start) {
    if (!mask[start] || seen[start]) continue;
    std::vector<size_t>& cells = components.emplace_back();
    seen[start] = 1;
    pending.push_back(start);
    while (!pending.empty()) {
      const size_t cell = pending.back();
      pending.pop_back();
      cells.push_back(cell);
      const size_t y = cell / columns, x = cell % columns;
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
  }
  return components;
}

CellBox bounding_cells(const std::vector<size_t>& cells, size_t columns) {
  CellBox box{cells[0] % columns, cells[0] / columns, cells[0] % columns, cells[0] / columns};
  for (size_t cell : cells) {
    const size_t y = cell / columns, x = cell % columns;
    box.x0 = std::min(box.x0, x);
    box.x1 = std::max(box.x1, x);
    box.y0 = std::min(box.y0, y);
    box.y1 = std::max(box.y1, y);
  }
  return box;
}

// The outline of a component in source pixels: the outer corners of the
// first and last cell of each of its rows, which hold its convex hull.
std::vector<Point> outline(const std::vector<size_t>& cells, const CellBox& box, size_t columns, float sx,
                           float sy) {
  const size_t rows = box.y1 - box.y0 + 1;
  std::vector<size_t> first(rows, SIZE_MAX), last(rows, 0);
  for (size_t cell : cells) {
    const size_t row = cell / columns - box.y0, x = cell % columns;
    first[row] = std::min(first[row], x);
    last[row] = std::max(last[row], x);
  }
  std::vector<Point> points;
  for (size_t row = 0; row < rows; ++row) {
    if (first[row] == SIZE_MAX) continue;
    const auto top = static_cast<float>(box.y0 + row) * sy,
               bottom = static_cast<float>(box.y0 + row + 1) * sy;
    const auto left = static_cast<float>(first[row]) * sx, right = static_cast<float>(last[row] + 1) * sx;
    points.insert(points.end(), {{left, top}, {left, bottom}, {right, top}, {right, bottom}});
  }
  return points;
}

TextBox upright_bounds(const RotatedRect& rect, uint32_t image_width, uint32_t image_height) {
  float left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  for (const Point& p : corners(rect)) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  const auto clamp_to = [](float v, uint32_t limit) {
    return static_cast<uint32_t>(std::clamp(v, 0.0f, static_cast<float>(limit)));
  };
  const uint32_t x0 = clamp_to(std::floor(left), image_width), x1 = clamp_to(std::ceil(right), image_width);
  const uint32_t y0 = clamp_to(std::floor(top), image_height), y1 = clamp_to(std::ceil(bottom), image_height);
  return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

DetectorInputSize detector_input_size(uint32_t image_width, uint32_t image_height) {
  const uint32_t long_side = std::max({image_width, image_height, 1u});
  const float scale = std::min(kMaxDetectorSide / static_cast<float>(long_side), 1.0f);
  return {detector_side(scale, image_width), detector_side(scale, image_height)};
}

CellMask dilate_mask(const CellMask& mask, size_t rows, size_t columns, size_t radius, MaskPass pass) {
  // A cell's window holds a deciding cell (on for dilate, off for erode)
  // when the nearest one to its left or to its right is within the radius:
  // two sweeps per row instead of a window scan per cell.
  CellMask out(mask.size(), 0);
  const uint8_t deciding = pass == MaskPass::dilate ? 1 : 0;
  for (size_t i = 0; i < rows; ++i) {
    const uint8_t* row = mask.data() + i * columns;
    uint8_t* near = out.data() + i * columns;
    bool seen = false;
    size_t last = 0;
    for (size_t j = 0; j < columns; ++j) {
      if ((row[j] != 0 ? 1 : 0) == deciding) {
        seen = true;
        last = j;
      }
      near[j] = seen && j - last <= radius ? 1 : 0;
    }
    seen = false;
    for (size_t j = columns; j-- > 0;) {
      if ((row[j] != 0 ? 1 : 0) == deciding) {
        seen = true;
        last = j;
      }
      if (seen && last - j <= radius) near[j] = 1;
      // Dilate: on when a window cell is on. Erode: off when one is off.
      near[j] = near[j] == deciding ? 1 : 0;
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
  for (const auto& cells : component_cells(mask, rows, columns))
    boxes.push_back(bounding_cells(cells, columns));
  return boxes;
}

std::vector<TextRegion> find_text_regions(const float* probabilities, size_t map_rows, size_t map_columns,
                                          uint32_t image_width, uint32_t image_height) {
  return find_text_regions(probabilities, map_rows, map_columns, image_width, image_height,
                           closing_radius(map_columns));
}

std::vector<TextRegion> find_text_regions(const float* probabilities, size_t map_rows, size_t map_columns,
                                          uint32_t image_width, uint32_t image_height, size_t closing) {
  std::vector<TextRegion> regions;
  if (map_rows == 0 || map_columns == 0) return regions;
  CellMask mask(map_rows * map_columns);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = probabilities[i] > kOnProbability ? 1 : 0;
  // Closing along rows joins the letters and words of one line; rows are
  // never mixed, so lines stay apart.
  const size_t radius = closing;
  const CellMask closed = dilate_mask(dilate_mask(mask, map_rows, map_columns, radius, MaskPass::dilate),
                                      map_rows, map_columns, radius, MaskPass::erode);
  const float sx = static_cast<float>(image_width) / static_cast<float>(map_columns);
  const float sy = static_cast<float>(image_height) / static_cast<float>(map_rows);
  for (const auto& cells : component_cells(closed, map_rows, map_columns)) {
    const CellBox box = bounding_cells(cells, map_columns);
    if (box.x1 - box.x0 + 1 <= kMinComponentCells || box.y1 - box.y0 + 1 <= kMinComponentCells) continue;
    // The score counts the cells the detector itself found, not the gaps
    // the closing filled.
    double sum = 0.0;
    size_t found = 0;
    for (size_t cell : cells)
      if (mask[cell]) {
        sum += probabilities[cell];
        ++found;
      }
    if (found == 0 || sum / static_cast<double>(found) < kMinBoxScore) continue;
    RotatedRect rect = unclip(min_area_rect(outline(cells, box, map_columns, sx, sy)), kUnclipRatio);
    const TextBox bounds = upright_bounds(rect, image_width, image_height);
    if (bounds.width == 0 || bounds.height == 0) continue;
    if (std::fabs(rect.angle) < kUprightTurn)
      rect = {static_cast<float>(bounds.left) + static_cast<float>(bounds.width) / 2.0f,
              static_cast<float>(bounds.top) + static_cast<float>(bounds.height) / 2.0f,
              static_cast<float>(bounds.width), static_cast<float>(bounds.height), 0.0f};
    regions.push_back({rect, bounds});
  }
  return regions;
}

}  // namespace fenx
