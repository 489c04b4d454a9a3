#include "stage_b/ocr/ppocr_lines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace fenx {
namespace {

TEST(SplitKeys, SplitsAtEveryLineFeedAndKeepsTheRest) {
  EXPECT_EQ(split_keys("blank\na\nb\r\n"), (std::vector<std::string>{"blank", "a", "b\r", ""}));
  EXPECT_EQ(split_keys("\n\n"), (std::vector<std::string>{"", "", ""}));
  EXPECT_EQ(split_keys("x"), (std::vector<std::string>{"x"}));
  EXPECT_EQ(split_keys(""), (std::vector<std::string>{""}));
}

TEST(RecognitionWidth, ScaledToHeight48BetweenEightAnd2400) {
  struct Case {
    uint32_t w, h, want;
  };
  const Case cases[] = {
      {10, 100, 8},  // 4.8 rounds to 5, raised to the minimum
      {8, 48, 8},       {9, 48, 9},       {100, 48, 100},     {33, 20, 79},  // 79.2
      {11, 32, 17},  // 16.5 rounds half away from zero
      {2400, 48, 2400}, {2401, 48, 2400}, {100000, 40, 2400},
  };
  for (const Case& c : cases) EXPECT_EQ(recognition_width(c.w, c.h), c.want) << c.w << "x" << c.h;
}

// Scores for a sequence of winning classes, each step's winner at `score`
// and the other classes at 0.01.
std::vector<float> steps_of(const std::vector<size_t>& winners, size_t classes, float score = 0.9f) {
  std::vector<float> scores;
  for (size_t winner : winners) {
    std::vector<float> step(classes, 0.01f);
    step[winner] = score;
    scores.insert(scores.end(), step.begin(), step.end());
  }
  return scores;
}

TEST(CtcDecode, CollapsesRepeatsUnlessABlankSeparatesThem) {
  const std::vector<std::string> keys = {"<blank>", "a", "b", " "};
  struct Case {
    std::vector<size_t> winners;
    std::string text;
  };
  const Case cases[] = {
      {{1, 1, 0, 1}, "aa"}, {{1, 1, 1}, "a"}, {{0, 0}, ""}, {{2, 3, 1, 1, 2}, "b ab"}, {{}, ""},
  };
  for (const Case& c : cases) {
    const auto scores = steps_of(c.winners, keys.size());
    const DecodedLine line = ctc_decode(scores.data(), c.winners.size(), keys.size(), keys);
    EXPECT_EQ(line.text, c.text);
    EXPECT_FLOAT_EQ(line.mean_score, c.text.empty() ? 0.0f : 0.9f);
  }
}

TEST(CtcDecode, SkipsClassesWithoutKeysButRemembersThem) {
  // Class 4 has no key: nothing is emitted, yet it separates the two a's.
  const std::vector<std::string> keys = {"", "a", "b"};
  const auto scores = steps_of({1, 4, 1, 4, 4}, 5);
  const DecodedLine line = ctc_decode(scores.data(), 5, 5, keys);
  EXPECT_EQ(line.text, "aa");
  EXPECT_FLOAT_EQ(line.mean_score, 0.9f);
}

TEST(CtcDecode, FirstBestWinsTiesAndNanNeverWins) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::vector<std::string> keys = {"", "a", "b", "c"};
  const std::vector<float> scores = {
      0.1f, 0.6f, 0.6f, 0.2f,  // tie: a
      nan,  0.2f, nan,  0.3f,  // c
      nan,  nan,  nan,  nan,   // nothing wins, nothing emitted
      0.0f, 0.0f, 2.0f, 0.0f,  // b, its score clamped to 1
  };
  const DecodedLine line = ctc_decode(scores.data(), 4, 4, keys);
  EXPECT_EQ(line.text, "acb");
  EXPECT_FLOAT_EQ(line.mean_score, (0.6f + 0.3f + 1.0f) / 3.0f);
}

TEST(LineKept, NeedsAMeanOfHalfAndSomeText) {
  EXPECT_FALSE(line_kept({"a long line of text that still reads badly", 0.49f}));
  EXPECT_TRUE(line_kept({"ok", 0.5f}));
  EXPECT_FALSE(line_kept({" \t\u3000", 0.99f}));
  EXPECT_TRUE(line_kept({" x ", 0.7f}));
}

std::vector<std::string> texts(const std::vector<PlacedLine>& lines) {
  std::vector<std::string> out;
  for (const PlacedLine& line : lines) out.push_back(line.text);
  return out;
}

TEST(SortReadingOrder, RowsWithinTwentyFivePixelsReadLeftToRight) {
  std::vector<PlacedLine> near = {{124, 300, "right"}, {100, 10, "left"}};
  sort_reading_order(near);
  EXPECT_EQ(texts(near), (std::vector<std::string>{"left", "right"}));

  std::vector<PlacedLine> apart = {{125, 10, "lower"}, {100, 300, "upper"}};
  sort_reading_order(apart);
  EXPECT_EQ(texts(apart), (std::vector<std::string>{"upper", "lower"}));

  std::vector<PlacedLine> page = {{300, 5, "e"}, {40, 200, "b"}, {50, 400, "c"},
                                  {38, 10, "a"}, {120, 0, "d"},  {40, 200, "b2"}};
  sort_reading_order(page);
  // Equal lines keep their order.
  EXPECT_EQ(texts(page), (std::vector<std::string>{"a", "b", "b2", "c", "d", "e"}));
}

TEST(CountWords, SplitsAtUnicodeWhiteSpace) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"", 0},
      {"  ", 0},
      {"one", 1},
      {"Subtotal 12.50\nTotal 13.10", 4},
      {" a\u3000b\tc ", 3},
      {"日本語 テキスト", 2},
  };
  for (auto [text, words] : cases) EXPECT_EQ(count_words(text), words) << text;
}

}  // namespace
}  // namespace fenx
