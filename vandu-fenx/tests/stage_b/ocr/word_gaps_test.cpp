#include "stage_b/ocr/word_gaps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fenx {
namespace {

constexpr uint32_t kHeight = 48;
constexpr size_t kStepWidth = 8;

struct Glyph {
  std::string text;
  size_t from, to;  // inked columns [from, to)
  bool space_before = false;
};

// A 48-pixel-high line image with each glyph a block of ink 24 px high, and
// the decoded line whose steps sit over the blocks (8 px a step, as the
// recogniser's are).
struct Line {
  DecodedImage image;
  DecodedLine decoded;
};

Line draw(const std::vector<Glyph>& glyphs, uint32_t width, uint8_t ink = 0, uint8_t paper = 255,
          bool rule = false) {
  Line line;
  line.image.width = width;
  line.image.height = kHeight;
  line.image.pixels.assign(static_cast<size_t>(width) * kHeight * 3, paper);
  auto paint = [&](size_t x, size_t y) {
    for (size_t c = 0; c < 3; ++c) line.image.pixels[(y * width + x) * 3 + c] = ink;
  };
  for (const Glyph& g : glyphs)
    for (size_t y = 12; y < 36; ++y)
      for (size_t x = g.from; x < g.to; ++x) paint(x, y);
  if (rule)
    for (size_t x = 0; x < width; ++x) paint(x, 2);
  line.decoded.steps = width / kStepWidth;
  for (const Glyph& g : glyphs) {
    const size_t step = (g.from + g.to) / 2 / kStepWidth;
    line.decoded.glyphs.push_back({g.text, step, step, g.space_before});
    if (g.space_before) line.decoded.text += ' ';
    line.decoded.text += g.text;
  }
  return line;
}

std::string respaced(const Line& line) {
  return place_word_spaces(line.decoded, find_ink_gaps(line.image), line.image.width);
}

TEST(InkGaps, FindsTheEmptyColumnsBetweenInkAndTheInkHeight) {
  const Line line = draw({{"a", 10, 20}, {"b", 24, 34}, {"c", 50, 60}}, 80);
  const InkGaps gaps = find_ink_gaps(line.image);
  EXPECT_EQ(gaps.ink_height, 24u);
  ASSERT_EQ(gaps.runs.size(), 2u);
  EXPECT_EQ(gaps.runs[0].from, 20u);
  EXPECT_EQ(gaps.runs[0].to, 24u);
  EXPECT_EQ(gaps.runs[1].from, 34u);
  EXPECT_EQ(gaps.runs[1].to, 50u);
}

TEST(InkGaps, LightInkOnDarkAndRulesAcrossTheLine) {
  // Light text on a dark theme is ink as dark text on paper is.
  const Line dark = draw({{"a", 10, 20}, {"b", 40, 50}}, 64, 230, 30);
  EXPECT_EQ(find_ink_gaps(dark.image).runs.size(), 1u);
  // A grid line through the whole crop does not close the gaps.
  const Line ruled = draw({{"a", 10, 20}, {"b", 40, 50}}, 64, 0, 255, true);
  const InkGaps gaps = find_ink_gaps(ruled.image);
  EXPECT_EQ(gaps.runs.size(), 1u);
  EXPECT_EQ(gaps.ink_height, 24u);
  // Too faint to tell ink from paper: nothing measured.
  const Line faint = draw({{"a", 10, 20}, {"b", 40, 50}}, 64, 230, 250);
  EXPECT_EQ(find_ink_gaps(faint.image).ink_height, 0u);
}

TEST(PlaceWordSpaces, WordGapsGetASpaceAndLetterGapsLoseOne) {
  struct Case {
    const char* why;
    std::vector<Glyph> glyphs;
    const char* want;
  };
  // Ink height 24: letter gaps of 3 px (0.125), word gaps of 10 px (0.42).
  const Case cases[] = {
      {"a word gap the model left as blanks",
       {{"S", 8, 20}, {"y", 23, 35}, {"y", 45, 57}, {"o", 60, 72}},
       "Sy yo"},
      {"a space the model wrote in a letter gap", {{"n", 8, 20}, {"(", 23, 35, true}, {")", 38, 50}}, "n()"},
      {"the model's own word gaps set the level: wide monospaced gaps",
       {{"a", 8, 20}, {"b", 38, 50, true}, {"c", 80, 92, true}, {"(", 99, 111, true}, {"d", 140, 152, true}},
       "a b c( d"},
      {"after a colon and a comma", {{":", 8, 12}, {"T", 22, 34}, {",", 37, 41}, {"J", 51, 63}}, ": T, J"},
      {"never inside a number", {{"1", 8, 14}, {"1", 24, 30}, {"5", 40, 52}}, "115"},
      {"never before a closing sign or after an opening one",
       {{"(", 8, 14}, {"x", 24, 36}, {")", 46, 52}, {".", 62, 66}},
       "(x)."},
      {"after a full stop before a capital only",
       {{"a", 8, 20}, {".", 23, 27}, {"r", 37, 49}, {".", 52, 56}, {"N", 66, 78}},
       "a.r. N"},
      {"a letter gap stays as read", {{"a", 8, 20}, {"b", 23, 35}, {"c", 38, 50}}, "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(respaced(draw(c.glyphs, 200)), c.want) << c.why;
}

TEST(PlaceWordSpaces, LinesWithoutMeasurableInkAreLeftAsRead) {
  const Line faint = draw({{"a", 8, 20}, {"b", 40, 52}}, 64, 230, 250);
  EXPECT_EQ(respaced(faint), "ab");
  const Line one = draw({{"a", 8, 20}}, 64);
  EXPECT_EQ(respaced(one), "a");
}

}  // namespace
}  // namespace fenx
