#include "stage_b/ocr/reading_order.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace fenx {

namespace {

// Fewer lines than this on a side of a cut are no column.
constexpr size_t kMinColumnLines = 2;
// A column's typical line is at least this many times wider than high.
constexpr float kMinColumnAspect = 5.0f;
// Centres closer than this share of the lower line height are one row.
constexpr float kSameRowShare = 0.5f;

using Indices = std::vector<size_t>;

float median(std::vector<float> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct Interval {
  float from, to;
};

Interval horizontal(const PlacedLine& line) {
  const TextBox& b = line.region.bounds;
  return {static_cast<float>(b.left), static_cast<float>(b.left + b.width)};
}

Interval vertical(const PlacedLine& line) {
  const TextBox& b = line.region.bounds;
  return {static_cast<float>(b.top), static_cast<float>(b.top + b.height)};
}

struct Gap {
  float from, to;
};

// The empty stretches between the intervals of the lines, along one axis.
template <typename Extent>
std::vector<Gap> gaps(const std::vector<PlacedLine>& lines, const Indices& block, Extent extent) {
  std::vector<Interval> spans;
  for (size_t i : block) spans.push_back(extent(lines[i]));
  std::sort(spans.begin(), spans.end(), [](const Interval& a, const Interval& b) { return a.from < b.from; });
  std::vector<Gap> found;
  float reach = spans.front().to;
  for (const Interval& s : spans) {
    if (s.from > reach) found.push_back({reach, s.from});
    reach = std::max(reach, s.to);
  }
  return found;
}

// The two sides of a cut at `gap` along one axis.
template <typename Extent>
std::pair<Indices, Indices> sides(const std::vector<PlacedLine>& lines, const Indices& block, const Gap& gap,
                                  Extent extent) {
  std::pair<Indices, Indices> out;
  for (size_t i : block) (extent(lines[i]).to <= gap.from ? out.first : out.second).push_back(i);
  return out;
}

bool reads_as_column(const std::vector<PlacedLine>& lines, const Indices& side) {
  if (side.size() < kMinColumnLines) return false;
  std::vector<float> widths, heights;
  for (size_t i : side) {
    widths.push_back(lines[i].region.rect.width);
    heights.push_back(lines[i].region.rect.height);
  }
  return median(widths) >= kMinColumnAspect * median(heights);
}

// Columns stand side by side: at least this share of the smaller side's
// lines has a line of the other side beside it. A chat's bubbles, left and
// right in turn, leave a gutter too, but are read in turn.
constexpr float kSideBySideShare = 0.5f;

bool side_by_side(const std::vector<PlacedLine>& lines, const std::pair<Indices, Indices>& split) {
  const bool first_smaller = split.first.size() <= split.second.size();
  const Indices& smaller = first_smaller ? split.first : split.second;
  const Indices& other = first_smaller ? split.second : split.first;
  size_t beside = 0;
  for (size_t i : smaller) {
    const Interval a = vertical(lines[i]);
    for (size_t j : other) {
      const Interval b = vertical(lines[j]);
      if (a.from < b.to && b.from < a.to) {
        ++beside;
        break;
      }
    }
  }
  return static_cast<float>(beside) >= kSideBySideShare * static_cast<float>(smaller.size());
}

float line_height(const std::vector<PlacedLine>& lines, const Indices& block) {
  std::vector<float> heights;
  for (size_t i : block) heights.push_back(lines[i].region.rect.height);
  return median(heights);
}

std::optional<std::pair<Indices, Indices>> column_cut(const std::vector<PlacedLine>& lines,
                                                      const Indices& block) {
  const float height = line_height(lines, block);
  std::optional<std::pair<Indices, Indices>> best;
  float widest = 0.0f;
  for (const Gap& gap : gaps(lines, block, horizontal)) {
    const float width = gap.to - gap.from;
    if (width < height || width <= widest) continue;
    auto split = sides(lines, block, gap, horizontal);
    if (!reads_as_column(lines, split.first) || !reads_as_column(lines, split.second)) continue;
    if (!side_by_side(lines, split)) continue;
    widest = width;
    best = std::move(split);
  }
  return best;
}

std::optional<std::pair<Indices, Indices>> band_cut(const std::vector<PlacedLine>& lines,
                                                    const Indices& block) {
  const std::vector<Gap> found = gaps(lines, block, vertical);
  if (found.empty()) return std::nullopt;
  const Gap widest = *std::max_element(
      found.begin(), found.end(), [](const Gap& a, const Gap& b) { return a.to - a.from < b.to - b.from; });
  return sides(lines, block, widest, vertical);
}

// Rows of a block without columns, each row left to right.
void append_rows(const std::vector<PlacedLine>& lines, Indices block, Indices& order) {
  std::sort(block.begin(), block.end(),
            [&](size_t a, size_t b) { return lines[a].region.rect.cy < lines[b].region.rect.cy; });
  std::vector<Indices> rows;
  for (size_t i : block) {
    const RotatedRect& r = lines[i].region.rect;
    bool joined = false;
    if (!rows.empty()) {
      const RotatedRect& first = lines[rows.back().front()].region.rect;
      // The offset across the first line's direction.
      const float across =
          -(r.cx - first.cx) * std::sin(first.angle) + (r.cy - first.cy) * std::cos(first.angle);
      joined = std::fabs(across) < kSameRowShare * std::min(r.height, first.height);
    }
    if (joined)
      rows.back().push_back(i);
    else
      rows.push_back({i});
  }
  for (Indices& row : rows) {
    std::sort(row.begin(), row.end(),
              [&](size_t a, size_t b) { return lines[a].region.rect.cx < lines[b].region.rect.cx; });
    order.insert(order.end(), row.begin(), row.end());
  }
}

void order_block(const std::vector<PlacedLine>& lines, const Indices& block, Indices& order) {
  if (block.size() < 2 * kMinColumnLines) return append_rows(lines, block, order);
  auto cut = column_cut(lines, block);
  if (!cut) cut = band_cut(lines, block);
  if (!cut || cut->first.empty() || cut->second.empty()) return append_rows(lines, block, order);
  order_block(lines, cut->first, order);
  order_block(lines, cut->second, order);
}

}  // namespace

void sort_reading_order(std::vector<PlacedLine>& lines) {
  if (lines.empty()) return;
  Indices all(lines.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = i;
  Indices order;
  order_block(lines, all, order);
  std::vector<PlacedLine> sorted;
  sorted.reserve(lines.size());
  for (size_t i : order) sorted.push_back(std::move(lines[i]));
  lines.swap(sorted);
}

}  // namespace fenx
