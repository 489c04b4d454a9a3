#include "stage_b/ocr/stop_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenx {
namespace {

constexpr uint32_t kHeight = 48;
constexpr size_t kStepWidth = 8;
constexpr uint32_t kLetterWidth = 10, kLetterGap = 4, kFirstLetter = 10;

struct Block {
  uint32_t left, top, width, height;
};

// A white line image with black blocks, and the decoded line whose glyphs
// sit at the given columns.
struct Line {
  DecodedImage image;
  DecodedLine decoded;
};

Line make_line(const std::vector<Block>& blocks, const std::vector<std::pair<std::string, uint32_t>>& glyphs,
               const std::string& text, uint32_t width) {
  Line line;
  line.image.width = width;
  line.image.height = kHeight;
  line.image.pixels.assign(static_cast<size_t>(width) * kHeight * 3, 255);
  for (const Block& b : blocks)
    for (uint32_t y = b.top; y < b.top + b.height; ++y)
      for (uint32_t x = b.left; x < b.left + b.width; ++x)
        for (size_t c = 0; c < 3; ++c) line.image.pixels[(static_cast<size_t>(y) * width + x) * 3 + c] = 0;
  line.decoded.text = text;
  line.decoded.mean_score = 0.9f;
  line.decoded.steps = width / kStepWidth;
  size_t offset = 0;
  for (const auto& [glyph, centre] : glyphs) {
    const size_t step = centre / kStepWidth;
    offset = text.find(glyph, offset);
    line.decoded.glyphs.push_back({glyph, step, step, false, offset});
    offset += glyph.size();
  }
  return line;
}

struct Case {
  const char* what;
  std::string letters;  // drawn as blocks, a space leaving a wider gap
  uint32_t letter_top;  // letters stand on row 29
  int mark_after;       // the mark follows this letter (index into letters), -1 for none
  Block mark;           // its left is counted from the letter's right edge
  std::string read, expected;
  int deep_letter = -1;  // this letter hangs down to row 37, as a "y" does
  bool arms = false;     // most of every letter's columns end at row 20, as an "r"'s arm does
};

TEST(RestoreCommas, AFullStopIsACommaWhereItsMarkHangsBelowTheBaseline) {
  constexpr uint32_t kBaselineRow = 29, kDescenderRow = 37, kArmRow = 20;
  const Case cases[] = {
      {"a comma's tail", "ab", 10, 1, {4, 26, 4, 8}, "ab.", "ab,"},
      {"a full stop's dot", "ab", 10, 1, {4, 26, 4, 4}, "ab.", "ab."},
      {"a dot one pixel low", "ab", 10, 1, {4, 27, 4, 4}, "ab.", "ab."},
      {"a wide low blob is no mark", "ab", 10, 1, {4, 26, 12, 8}, "ab.", "ab."},
      {"a mark touching the letter", "ab", 10, 1, {0, 26, 4, 8}, "ab.", "ab."},
      {"a point between digits", "12", 10, 0, {2, 26, 4, 8}, "1.2", "1.2"},
      {"letters too low to measure", "ab", 24, 1, {4, 26, 3, 6}, "ab.", "ab."},
      {"the text keeps its spaces", "ab cd", 10, 1, {4, 26, 4, 8}, "ab. cd", "ab, cd"},
      {"other glyphs are left alone", "ab", 10, 1, {4, 26, 4, 8}, "ab;", "ab;"},
      // The baseline is the letters' own, not lifted or lowered by a
      // descender beside the mark.
      {"a full stop after a descender", "aby", 10, 2, {4, 26, 4, 4}, "aby.", "aby.", 2},
      {"a comma after a descender", "aby", 10, 2, {4, 26, 4, 8}, "aby.", "aby,", 2},
      // Letters whose columns end above the baseline (r, v, y) do not lift it.
      {"a full stop after arms", "rrrr", 10, 3, {4, 26, 4, 4}, "rrrr.", "rrrr.", -1, true},
      {"a comma after arms", "rrrr", 10, 3, {4, 26, 4, 8}, "rrrr.", "rrrr,", -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Block> blocks;
    std::vector<std::pair<std::string, uint32_t>> glyphs;
    uint32_t x = kFirstLetter;
    size_t read_at = 0;
    auto next_glyph = [&]() {
      while (read_at < c.read.size() && c.read[read_at] == ' ') ++read_at;
      return std::string(1, c.read[read_at++]);
    };
    for (size_t i = 0; i < c.letters.size(); ++i) {
      if (c.letters[i] == ' ') {
        x += 2 * kLetterWidth;
        continue;
      }
      const uint32_t bottom = static_cast<int>(i) == c.deep_letter ? kDescenderRow : kBaselineRow;
      // A descender's tail runs under the letter's left half only, as a
      // "y"'s does: the mark after it stands clear of it.
      if (c.arms) {
        // A stem of 4 columns, an arm of 6.
        blocks.push_back({x, c.letter_top, 4, kBaselineRow + 1 - c.letter_top});
        blocks.push_back({x + 4, c.letter_top, kLetterWidth - 4, kArmRow + 1 - c.letter_top});
      } else {
        blocks.push_back({x, c.letter_top, kLetterWidth, kBaselineRow + 1 - c.letter_top});
      }
      if (bottom != kBaselineRow)
        blocks.push_back({x, kBaselineRow + 1, kLetterWidth / 2, bottom - kBaselineRow});
      glyphs.push_back({next_glyph(), x + kLetterWidth / 2});
      x += kLetterWidth + kLetterGap;
      if (static_cast<int>(i) == c.mark_after) {
        const uint32_t left = x - kLetterGap + c.mark.left;
        blocks.push_back({left, c.mark.top, c.mark.width, c.mark.height});
        glyphs.push_back({next_glyph(), left + c.mark.width / 2});
        x = left + c.mark.width + kLetterGap;
      }
    }
    const Line line = make_line(blocks, glyphs, c.read, x + 2 * kLetterWidth);
    const DecodedLine restored = restore_commas(line.decoded, line.image);
    EXPECT_EQ(restored.text, c.expected);
    std::string from_glyphs;
    for (const EmittedGlyph& g : restored.glyphs) from_glyphs += g.text;
    std::string expected_glyphs;
    for (char ch : c.expected)
      if (ch != ' ') expected_glyphs += ch;
    EXPECT_EQ(from_glyphs, expected_glyphs);
  }
}

}  // namespace
}  // namespace fenx
