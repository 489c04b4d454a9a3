#include "stage_b/ocr/detector_tiles.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "stage_b/ocr/ppocr_boxes.h"

namespace fenx {

namespace {

constexpr uint32_t kSideStep = 32;
constexpr size_t kChannels = 3;
// A tile where no two neighbouring pixels differ by this many levels in a
// channel holds nothing the detector could find: the edges of even faint
// anti-aliased text are steeper, while a wallpaper's gradient or a photo's
// sky changes by a level or two from one pixel to the next.
constexpr int kMinTileContrast = 12;

uint32_t round_up_step(uint32_t side) {
  return (std::max(side, kSideStep) + kSideStep - 1) / kSideStep * kSideStep;
}

}  // namespace

uint32_t even_tile_side(uint32_t length, uint32_t max_tile, uint32_t overlap) {
  if (length <= max_tile) return length;
  // The fewest tiles of at most max_tile that cover the length, then the
  // smallest side with which that many cover it: tiles of a fixed side
  // would leave the last one mostly overlap (a 1184-pixel width read as two
  // 1024-pixel tiles reads 2048 pixels).
  const uint32_t step = max_tile - overlap;
  const uint32_t tiles = (length - overlap + step - 1) / step;
  const uint32_t side = (length + (tiles - 1) * overlap + tiles - 1) / tiles;
  return std::min(round_up_step(side), max_tile);
}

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

DetectorPlan plan_detection(uint32_t image_width, uint32_t image_height,
                            std::optional<uint32_t> text_height) {
  DetectorPlan plan;
  const uint32_t long_side = std::max({image_width, image_height, 1u});
  // Text larger than the detector needs is read shrunk to what it needs.
  const double legible = text_height && *text_height > kLegibleTextHeight
                             ? static_cast<double>(kLegibleTextHeight) / static_cast<double>(*text_height)
                             : 1.0;
  if (long_side <= kWholeImageSide || legible * long_side <= kWholeImageSide) {
    const DetectorInputSize whole = detector_input_size(image_width, image_height);
    plan.width = whole.width;
    plan.height = whole.height;
    plan.tiles.push_back({0, 0, whole.width, whole.height, 0, 0, whole.width, whole.height});
    plan.closing_radius = closing_radius(whole.width);
    return plan;
  }
  const double pixels = static_cast<double>(image_width) * static_cast<double>(image_height);
  const double scale = std::min(legible, std::sqrt(static_cast<double>(kMaxDetectorPixels) / pixels));
  plan.width = round_up_step(static_cast<uint32_t>(std::trunc(scale * image_width)));
  plan.height = round_up_step(static_cast<uint32_t>(std::trunc(scale * image_height)));
  // Word gaps are a few pixels at any image size: the closing that joins
  // the words of a line is the one a whole-image read of this scale uses,
  // not one that grows with the width (that would join table columns).
  plan.closing_radius = closing_radius(kWholeImageSide);
  const uint32_t tile_width = even_tile_side(plan.width, kTileSide, kTileOverlap);
  const uint32_t tile_height = even_tile_side(plan.height, kTileSide, kTileOverlap);
  for (const TileSpan& row : tile_spans(plan.height, tile_height, kTileOverlap))
    for (const TileSpan& column : tile_spans(plan.width, tile_width, kTileOverlap))
      plan.tiles.push_back({column.start, row.start, column.size, row.size, column.own_begin, row.own_begin,
                            column.own_end, row.own_end});
  return plan;
}

bool tile_is_blank(const DecodedImage& rgb, const DetectorTile& tile) {
  if (rgb.layout != PixelLayout::rgb8 || tile.left + tile.width > rgb.width ||
      tile.top + tile.height > rgb.height || tile.width == 0 || tile.height == 0)
    return false;
  const size_t row_bytes = static_cast<size_t>(rgb.width) * kChannels;
  for (uint32_t y = tile.top; y < tile.top + tile.height; ++y) {
    const uint8_t* p = rgb.pixels.data() + static_cast<size_t>(y) * row_bytes + size_t{tile.left} * kChannels;
    const bool has_below = y + 1 < tile.top + tile.height;
    for (uint32_t x = 0; x < tile.width; ++x, p += kChannels)
      for (size_t c = 0; c < kChannels; ++c) {
        if (x + 1 < tile.width && std::abs(p[c] - p[c + kChannels]) >= kMinTileContrast) return false;
        if (has_below && std::abs(p[c] - p[c + row_bytes]) >= kMinTileContrast) return false;
      }
  }
  return true;
}

}  // namespace fenx
