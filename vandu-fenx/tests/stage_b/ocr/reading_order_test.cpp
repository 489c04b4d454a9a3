#include "stage_b/ocr/reading_order.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace fenx {
namespace {

// A line of the given upright box, turned by `degrees` about its centre.
PlacedLine line(const char* text, uint32_t left, uint32_t top, uint32_t width, uint32_t height,
                float degrees = 0.0f) {
  const float cx = static_cast<float>(left) + static_cast<float>(width) / 2.0f;
  const float cy = static_cast<float>(top) + static_cast<float>(height) / 2.0f;
  const float angle = degrees * 3.14159265f / 180.0f;
  const RotatedRect rect{cx, cy, static_cast<float>(width), static_cast<float>(height), angle};
  // The upright box around the turned rectangle.
  const float half_w = (std::fabs(std::cos(angle)) * width + std::fabs(std::sin(angle)) * height) / 2.0f;
  const float half_h = (std::fabs(std::sin(angle)) * width + std::fabs(std::cos(angle)) * height) / 2.0f;
  const TextBox bounds{static_cast<uint32_t>(cx - half_w), static_cast<uint32_t>(cy - half_h),
                       static_cast<uint32_t>(2 * half_w), static_cast<uint32_t>(2 * half_h)};
  return {{rect, bounds}, text};
}

std::vector<std::string> read(std::vector<PlacedLine> lines) {
  sort_reading_order(lines);
  std::vector<std::string> out;
  for (const PlacedLine& l : lines) out.push_back(l.text);
  return out;
}

TEST(SortReadingOrder, RowsFollowTheLinesOwnHeightNotAFixedDistance) {
  // Lines 18 pixels apart at a 16-pixel height are two rows, even with the
  // lower one further left; tops 6 pixels apart at that height are one row.
  EXPECT_EQ(read({line("second", 10, 118, 200, 16), line("first", 40, 100, 200, 16)}),
            (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(read({line("right", 400, 106, 120, 16), line("left", 10, 100, 200, 16)}),
            (std::vector<std::string>{"left", "right"}));
  // Tall type: 30 pixels apart is still one row for 80-pixel lines.
  EXPECT_EQ(read({line("b", 600, 130, 300, 80), line("a", 10, 100, 300, 80)}),
            (std::vector<std::string>{"a", "b"}));
}

TEST(SortReadingOrder, ColumnsOfRunningTextStayWhole) {
  std::vector<PlacedLine> page = {line("Local news", 40, 30, 120, 22)};
  for (uint32_t i = 0; i < 4; ++i) {
    page.push_back(line(("R" + std::to_string(i)).c_str(), 540, 90 + 30 * i, 260, 18));
    page.push_back(line(("L" + std::to_string(i)).c_str(), 40, 90 + 30 * i, 280, 18));
  }
  EXPECT_EQ(read(page),
            (std::vector<std::string>{"Local news", "L0", "L1", "L2", "L3", "R0", "R1", "R2", "R3"}));
}

TEST(SortReadingOrder, ANarrowValueColumnIsReadRowByRow) {
  // A receipt: item names on the left, prices far right; the prices are no
  // running text, so each row reads name then price.
  std::vector<PlacedLine> receipt;
  const char* names[] = {"Milk", "Bread", "Coffee", "Total"};
  const char* prices[] = {"1.29", "2.49", "8.99", "16.98"};
  for (uint32_t i = 0; i < 4; ++i) {
    receipt.push_back(line(prices[i], 270, 60 + 36 * i, 45, 18));
    receipt.push_back(line(names[i], 24, 60 + 36 * i, 110, 18));
  }
  receipt.push_back(line("Thank you for shopping", 24, 220, 210, 18));
  EXPECT_EQ(read(receipt), (std::vector<std::string>{"Milk", "1.29", "Bread", "2.49", "Coffee", "8.99",
                                                     "Total", "16.98", "Thank you for shopping"}));
}

TEST(SortReadingOrder, RotatedLinesKeepTheirRows) {
  // Text turned by 8 degrees: each line's two words lie on its slope, and
  // the lines' upright boxes overlap, yet the rows read in order.
  const float slope = std::tan(8.0f * 3.14159265f / 180.0f);
  std::vector<PlacedLine> lines;
  for (uint32_t row = 0; row < 3; ++row) {
    const uint32_t top = 60 + 50 * row;
    lines.push_back(line(("r" + std::to_string(row) + "b").c_str(), 280,
                         top + static_cast<uint32_t>(std::lround(220 * slope)), 200, 24, 8.0f));
    lines.push_back(line(("r" + std::to_string(row) + "a").c_str(), 60, top, 200, 24, 8.0f));
  }
  EXPECT_EQ(read(lines), (std::vector<std::string>{"r0a", "r0b", "r1a", "r1b", "r2a", "r2b"}));
}

TEST(SortReadingOrder, NoLinesStayNone) {
  std::vector<PlacedLine> none;
  sort_reading_order(none);
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace fenx
