#include "stage_b/ocr/ppocr_boxes.h"

#include <gtest/gtest.h>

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

TEST(FindTextBoxes, OnlyBlobsOfAtLeastFourByFourCells) {
  struct Case {
    size_t w, h, boxes;
  };
  const Case cases[] = {{3, 3, 0}, {3, 10, 0}, {10, 3, 0}, {4, 4, 1}, {4, 12, 1}};
  for (const Case& c : cases) {
    const auto map = map_with(32, 32, block(10, 10, c.w, c.h));
    EXPECT_EQ(find_text_boxes(map.data(), 32, 32, 32, 32).size(), c.boxes) << c.w << "x" << c.h;
  }
}

TEST(FindTextBoxes, ClosesGapsOfUpToTwiceTheRadiusAlongRowsOnly) {
  // 100 columns: radius 2, so gaps of up to 4 cells close.
  for (size_t gap : {1u, 4u, 5u}) {
    auto cells = block(10, 10, 6, 5);
    for (auto cell : block(16 + gap, 10, 6, 5)) cells.push_back(cell);
    const auto map = map_with(40, 100, cells);
    EXPECT_EQ(find_text_boxes(map.data(), 40, 100, 100, 40).size(), gap <= 4 ? 1u : 2u) << gap;
  }
  // A one-cell gap between rows stays open.
  auto cells = block(10, 10, 8, 4);
  for (auto cell : block(10, 15, 8, 4)) cells.push_back(cell);
  const auto map = map_with(40, 100, cells);
  EXPECT_EQ(find_text_boxes(map.data(), 40, 100, 100, 40).size(), 2u);
}

TEST(FindTextBoxes, MapsCellsToPaddedImagePixels) {
  struct Case {
    size_t x0, y0, w, h;
    uint32_t image_w, image_h;
    TextBox want;
  };
  const Case cases[] = {
      // sx = sy = 2, box height 6 cells: pad_y = trunc(6 * 0.3 * 2) = 3,
      // pad_x = trunc(6 * 0.1 * 2) = 1.
      {4, 10, 10, 6, 64, 64, {7, 17, 22, 18}},
      // Padding stops at the image's edges.
      {0, 0, 6, 6, 64, 64, {0, 0, 13, 15}},
      {26, 26, 6, 6, 64, 64, {51, 49, 13, 15}},
      // sx = 1.5, sy = 0.5 with height 10: pad_y = trunc(1.5) = 1, pad_x = trunc(0.5) = 0.
      {6, 4, 4, 10, 48, 16, {9, 1, 6, 7}},
      // A blob within the closing radius of the edge grows to it: the erosion's
      // window is clamped there, so the dilated cells stay on.
      {2, 4, 4, 10, 48, 16, {0, 1, 9, 7}},
  };
  for (const Case& c : cases) {
    const auto map = map_with(32, 32, block(c.x0, c.y0, c.w, c.h));
    const auto boxes = find_text_boxes(map.data(), 32, 32, c.image_w, c.image_h);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ((std::vector<uint32_t>{boxes[0].left, boxes[0].top, boxes[0].width, boxes[0].height}),
              (std::vector<uint32_t>{c.want.left, c.want.top, c.want.width, c.want.height}))
        << c.x0 << "," << c.y0;
  }
}

TEST(FindTextBoxes, EmptyMapsGiveNoBoxes) {
  const std::vector<float> none(32 * 32, 0.0f);
  EXPECT_TRUE(find_text_boxes(none.data(), 32, 32, 32, 32).empty());
  EXPECT_TRUE(find_text_boxes(nullptr, 0, 0, 32, 32).empty());
}

}  // namespace
}  // namespace fenx
