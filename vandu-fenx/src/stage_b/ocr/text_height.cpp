#include "stage_b/ocr/text_height.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace fenx {

namespace {

constexpr size_t kChannels = 3;
// The image is read in vertical strips this wide, so that a line of text in
// one column is not joined to a line beside it in another whose rows are a
// little lower; wide enough to hold several letters of large text.
constexpr uint32_t kStripWidth = 64;
// A stroke's edge: neighbouring pixels whose brightness differs by this
// much. Anti-aliased text on its background differs by far more at its
// strokes; a gradient or a photo's sky, by a level or two.
constexpr int kEdgeStep = 40;
// A row of a strip holds strokes when it has at least this many edges: the
// two sides of one stroke, so that the rows of a line's few ascenders and
// descenders count. A strip crossed by a vertical rule (a window's border,
// a grid line) is stroked all the way down and gives no lines at all.
constexpr uint32_t kMinRowEdges = 2;
// Runs of stroked rows of these heights can be lines of text: lower ones
// are specks and rules, higher ones pictures, borders, or lines of text run
// together in a dense strip.
constexpr uint32_t kMinLineHeight = 6;
constexpr uint32_t kMaxLineHeight = 160;
// Fewer lines than this tell nothing of an image's text.
constexpr size_t kMinLines = 8;
// The share of lines at most as high as the height returned: the smallest
// text that is common, not a stray small word.
constexpr double kSmallShare = 0.2;

int brightness(const uint8_t* p) { return (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8; }

}  // namespace

std::optional<uint32_t> common_text_height(const DecodedImage& rgb) {
  if (rgb.layout != PixelLayout::rgb8 || rgb.width < 2 || rgb.height == 0 ||
      rgb.pixels.size() < static_cast<size_t>(rgb.width) * rgb.height * kChannels)
    return std::nullopt;
  const uint32_t strips = (rgb.width + kStripWidth - 1) / kStripWidth;
  std::vector<uint32_t> edges(strips), run(strips, 0);
  std::vector<uint32_t> lines;
  auto end_run = [&](uint32_t strip) {
    if (run[strip] >= kMinLineHeight && run[strip] <= kMaxLineHeight) lines.push_back(run[strip]);
    run[strip] = 0;
  };
  std::vector<int> row_brightness(rgb.width);
  for (uint32_t y = 0; y < rgb.height; ++y) {
    const uint8_t* row = rgb.pixels.data() + static_cast<size_t>(y) * rgb.width * kChannels;
    for (uint32_t x = 0; x < rgb.width; ++x) row_brightness[x] = brightness(row + size_t{x} * kChannels);
    std::fill(edges.begin(), edges.end(), 0);
    for (uint32_t x = 0; x + 1 < rgb.width; ++x)
      if (std::abs(row_brightness[x + 1] - row_brightness[x]) >= kEdgeStep) ++edges[x / kStripWidth];
    for (uint32_t s = 0; s < strips; ++s) {
      if (edges[s] >= kMinRowEdges)
        ++run[s];
      else if (run[s] > 0)
        end_run(s);
    }
  }
  for (uint32_t s = 0; s < strips; ++s)
    if (run[s] > 0) end_run(s);
  if (lines.size() < kMinLines) return std::nullopt;
  const auto at =
      lines.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(lines.size() - 1) * kSmallShare);
  std::nth_element(lines.begin(), at, lines.end());
  return *at;
}

}  // namespace fenx
