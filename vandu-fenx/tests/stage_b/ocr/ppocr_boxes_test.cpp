#include "stage_b/ocr/ppocr_boxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace fenx {
namespace {

TEST(DetectorInputSize, LongSideAtMost960EachSideAMultipleOf32) {
  struct Case {
    uint32_t w, h, want_w, want_h;
  };
  const Case cases[] = {
      {20, 10, 32, 32},       // never below 32 a side
      {1000, 500, 960, 480},  // scaled down, already multiples of 32
      {100, 40, 128, 64},     // no upscaling, rounded up
      {960, 960, 960, 960},  {961, 10, 960, 32}, {33, 64, 64, 64}, {4000, 3000, 960, 736},
  };
  for (const Case& c : cases) {
    const DetectorInputSize size = detector_input_size(c.w, c.h);
    EXPECT_EQ(size.width, c.want_w) << c.w << "x" << c.h;
    EXPECT_EQ(size.height, c.want_h) << c.w << "x" << c.h;
  }
}

// Masks written as rows of '#' (on) and '.' (off).
struct Grid {
  CellMask cells;
  size_t rows = 0, columns = 0;
};

Grid grid(const std::vector<std::string>& rows) {
  Grid g{{}, rows.size(), rows.empty() ? 0 : rows[0].size()};
  for (const std::string& row : rows)
    for (char c : row) g.cells.push_back(c == '#' ? 1 : 0);
  return g;
}

std::vector<std::string> picture(const CellMask& cells, size_t columns) {
  std::vector<std::string> rows;
  for (size_t i = 0; i < cells.size(); i += columns) {
    std::string row;
    for (size_t j = 0; j < columns; ++j) row.push_back(cells[i + j] ? '#' : '.');
    rows.push_back(row);
  }
  return rows;
}

TEST(DilateMask, WorksWithinRowsWithTheWindowClampedAtTheEdges) {
  const Grid g = grid({"#.......#.", "....#.....", ".........."});
  EXPECT_EQ(picture(dilate_mask(g.cells, g.rows, g.columns, 1, MaskPass::dilate), g.columns),
            (std::vector<std::string>{"##.....###", "...###....", ".........."}));
  const Grid wide = grid({"#####..###", "##########"});
  // Cells at the edge see only the part of the window inside the row.
  EXPECT_EQ(picture(dilate_mask(wide.cells, wide.rows, wide.columns, 1, MaskPass::erode), wide.columns),
            (std::vector<std::string>{"####....##", "##########"}));
  EXPECT_EQ(dilate_mask(wide.cells, wide.rows, wide.columns, 0, MaskPass::erode), wide.cells);
}

TEST(DilateMask, AgreesWithTheWindowDefinitionOnRandomMasks) {
  // Every cell checked against its own clamped window, for sparse and dense
  // masks and radii from none to wider than the row.
  std::mt19937 random(11);
  for (int round = 0; round < 200; ++round) {
    const size_t rows = 1 + random() % 4, columns = 1 + random() % 40, radius = random() % 45;
    const unsigned density = 1 + random() % 9;
    CellMask mask(rows * columns);
    for (auto& cell : mask) cell = random() % 10 < density ? 1 : 0;
    for (MaskPass pass : {MaskPass::dilate, MaskPass::erode}) {
      const CellMask got = dilate_mask(mask, rows, columns, radius, pass);
      for (size_t i = 0; i < rows; ++i)
        for (size_t j = 0; j < columns; ++j) {
          const size_t first = j > radius ? j - radius : 0, last = std::min(columns - 1, j + radius);
          bool any_on = false, all_on = true;
          for (size_t c = first; c <= last; ++c) {
            any_on = any_on || mask[i * columns + c];
            all_on = all_on && mask[i * columns + c];
          }
          const bool want = pass == MaskPass::dilate ? any_on : all_on;
          ASSERT_EQ(got[i * columns + j] != 0, want) << "round " << round << " cell " << i << "," << j;
        }
    }
  }
}

TEST(ClosingRadius, ShareOfTheMapWidthAtLeastTwo) {
  const std::pair<size_t, size_t> cases[] = {{32, 2}, {100, 2}, {208, 2}, {209, 3}, {500, 6}, {960, 12}};
  for (auto [columns, radius] : cases) EXPECT_EQ(closing_radius(columns), radius) << columns;
}

TEST(MaskComponents, EightConnectedBoundingBoxes) {
  const Grid g = grid({"#..#....", ".#..#...", ".....##.", "#......#"});
  const std::vector<CellBox> boxes = mask_components(g.cells, g.rows, g.columns);
  ASSERT_EQ(boxes.size(), 3u);
  // A diagonal step joins; the second chain runs down to the right edge.
  EXPECT_EQ((std::vector<size_t>{boxes[0].x0, boxes[0].y0, boxes[0].x1, boxes[0].y1}),
            (std::vector<size_t>{0, 0, 1, 1}));
  EXPECT_EQ((std::vector<size_t>{boxes[1].x0, boxes[1].y0, boxes[1].x1, boxes[1].y1}),
            (std::vector<size_t>{3, 0, 7, 3}));
  EXPECT_EQ((std::vector<size_t>{boxes[2].x0, boxes[2].y0, boxes[2].x1, boxes[2].y1}),
            (std::vector<size_t>{0, 3, 0, 3}));
}

// A probability map of rows x columns with the given cells at 0.9 and the
// rest at a value that never counts (0.3 is not above the threshold).
std::vector<float> map_with(size_t rows, size_t columns, const std::vector<std::pair<size_t, size_t>>& on) {
  std::vector<float> map(rows * columns, 0.3f);
  for (auto [y, x] : on) map[y * columns + x] = 0.9f;
  return map;
}

std::vector<std::pair<size_t, size_t>> block(size_t x0, size_t y0, size_t w, size_t h) {
  std::vector<std::pair<size_t, size_t>> cells;
  for (size_t y = y0; y < y0 + h; ++y)
    for (size_t x = x0; x < x0 + w; ++x) cells.push_back({y, x});
  return cells;
}

TEST(FindTextRegions, OnlyBlobsOfAtLeastFourByFourCells) {
  struct Case {
    size_t w, h, boxes;
  };
  const Case cases[] = {{3, 3, 0}, {3, 10, 0}, {10, 3, 0}, {4, 4, 1}, {4, 12, 1}};
  for (const Case& c : cases) {
    const auto map = map_with(32, 32, block(10, 10, c.w, c.h));
    EXPECT_EQ(find_text_regions(map.data(), 32, 32, 32, 32).size(), c.boxes) << c.w << "x" << c.h;
  }
}

TEST(FindTextRegions, ClosesGapsOfUpToTwiceTheRadiusAlongRowsOnly) {
  // 100 columns: radius 2, so gaps of up to 4 cells close.
  for (size_t gap : {1u, 4u, 5u}) {
    auto cells = block(10, 10, 6, 5);
    for (auto cell : block(16 + gap, 10, 6, 5)) cells.push_back(cell);
    const auto map = map_with(40, 100, cells);
    EXPECT_EQ(find_text_regions(map.data(), 40, 100, 100, 40).size(), gap <= 4 ? 1u : 2u) << gap;
  }
  // A one-cell gap between rows stays open.
  auto cells = block(10, 10, 8, 4);
  for (auto cell : block(10, 15, 8, 4)) cells.push_back(cell);
  const auto map = map_with(40, 100, cells);
  EXPECT_EQ(find_text_regions(map.data(), 40, 100, 100, 40).size(), 2u);
}

std::vector<uint32_t> bounds_of(const TextRegion& region) {
  return {region.bounds.left, region.bounds.top, region.bounds.width, region.bounds.height};
}

TEST(FindTextRegions, GrowsEachKernelByAreaTimesRatioOverPerimeter) {
  struct Case {
    size_t x0, y0, w, h;
    uint32_t image_w, image_h;
    std::vector<uint32_t> want;
  };
  const Case cases[] = {
      // Twice the map's scale: a 20 x 12 pixel kernel centred at (18, 26)
      // grows by 240 x 1.5 / 64 = 5.625 on every side.
      {4, 10, 10, 6, 64, 64, {2, 14, 32, 24}},
      // The growth stops at the image's edges: 12 x 12 grows by 4.5.
      {0, 0, 6, 6, 64, 64, {0, 0, 17, 17}},
      {26, 26, 6, 6, 64, 64, {47, 47, 17, 17}},
  };
  for (const Case& c : cases) {
    const auto map = map_with(32, 32, block(c.x0, c.y0, c.w, c.h));
    const auto regions = find_text_regions(map.data(), 32, 32, c.image_w, c.image_h);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(bounds_of(regions[0]), c.want) << c.x0 << "," << c.y0;
    EXPECT_FLOAT_EQ(regions[0].rect.angle, 0.0f);
  }
}

TEST(FindTextRegions, WeakComponentsAreNoText) {
  // Above the 0.3 that switches a cell on, below the 0.6 a region needs.
  std::vector<float> map(32 * 32, 0.0f);
  for (auto [y, x] : block(4, 4, 12, 6)) map[y * 32 + x] = 0.55f;
  EXPECT_TRUE(find_text_regions(map.data(), 32, 32, 32, 32).empty());
  for (auto [y, x] : block(4, 4, 12, 6)) map[y * 32 + x] = 0.65f;
  EXPECT_EQ(find_text_regions(map.data(), 32, 32, 32, 32).size(), 1u);
}

TEST(FindTextRegions, ASlantedLineGetsARotatedRectangle) {
  // A band five cells thick that climbs one cell every seven: about 8 degrees.
  std::vector<std::pair<size_t, size_t>> cells;
  for (size_t x = 4; x < 60; ++x)
    for (size_t y = 0; y < 5; ++y) cells.push_back({20 + y + (x - 4) / 7, x});
  const auto map = map_with(64, 64, cells);
  const auto regions = find_text_regions(map.data(), 64, 64, 64, 64);
  ASSERT_EQ(regions.size(), 1u);
  const RotatedRect& rect = regions[0].rect;
  EXPECT_NEAR(rect.angle * 180.0f / 3.14159265f, 8.1f, 1.5f);
  // Upright, the same band would need a box about 13 cells high.
  EXPECT_LT(rect.height, 0.75f * static_cast<float>(regions[0].bounds.height));
  EXPECT_GT(rect.width, 56.0f);
}

TEST(FindTextRegions, EmptyMapsGiveNoBoxes) {
  const std::vector<float> none(32 * 32, 0.0f);
  EXPECT_TRUE(find_text_regions(none.data(), 32, 32, 32, 32).empty());
  EXPECT_TRUE(find_text_regions(nullptr, 0, 0, 32, 32).empty());
}

}  // namespace
}  // namespace fenx
