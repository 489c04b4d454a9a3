#include "stage_b/ocr/detector_tiles.h"

#include <algorithm>
#include <cmath>

#include "stage_b/ocr/ppocr_boxes.h"

namespace fenx {

namespace {

constexpr uint32_t kSideStep = 32;

uint32_t round_up_step(uint32_t side) {
  return (std::max(side, kSideStep) + kSideStep - 1) / kSideStep * kSideStep;
}

}  // namespace

std::vector<TileSpan> tile_spans(uint32_t length, uint32_t tile, uint32_t overlap) {
  std::vector<TileSpan> spans;
  if (length <= tile) {
    spans.push_back({0, length, 0, length});
    return spans;
  }
  const uint32_t step = tile - overlap;
  for (uint32_t start = 0;; start += step) {
    if (start + tile >= length) {
      spans.push_back({length - tile, tile, 0, length});
      break;
    }
    spans.push_back({start, tile, 0, 0});
  }
  // Each cell belongs to the tile that holds it furthest from an edge: the
  // split between neighbours is the middle of their overlap.
  for (size_t i = 0; i + 1 < spans.size(); ++i) {
    const uint32_t split = (spans[i + 1].start + spans[i].start + spans[i].size) / 2;
    spans[i].own_end = split;
    spans[i + 1].own_begin = split;
  }
  spans.back().own_end = length;
  return spans;
}

DetectorPlan plan_detection(uint32_t image_width, uint32_t image_height) {
  DetectorPlan plan;
  const uint32_t long_side = std::max({image_width, image_height, 1u});
  if (long_side <= kWholeImageSide) {
    const DetectorInputSize whole = detector_input_size(image_width, image_height);
    plan.width = whole.width;
    plan.height = whole.height;
    plan.tiles.push_back({0, 0, whole.width, whole.height, 0, 0, whole.width, whole.height});
    plan.closing_radius = closing_radius(whole.width);
    return plan;
  }
  const double pixels = static_cast<double>(image_width) * static_cast<double>(image_height);
  const double scale = std::min(1.0, std::sqrt(static_cast<double>(kMaxDetectorPixels) / pixels));
  plan.width = round_up_step(static_cast<uint32_t>(std::trunc(scale * image_width)));
  plan.height = round_up_step(static_cast<uint32_t>(std::trunc(scale * image_height)));
  // Word gaps are a few pixels at any image size: the closing that joins
  // the words of a line is the one a whole-image read of this scale uses,
  // not one that grows with the width (that would join table columns).
  plan.closing_radius = closing_radius(kWholeImageSide);
  for (const TileSpan& row : tile_spans(plan.height, kTileSide, kTileOverlap))
    for (const TileSpan& column : tile_spans(plan.width, kTileSide, kTileOverlap))
      plan.tiles.push_back({column.start, row.start, column.size, row.size, column.own_begin, row.own_begin,
                            column.own_end, row.own_end});
  return plan;
}

}  // namespace fenx
