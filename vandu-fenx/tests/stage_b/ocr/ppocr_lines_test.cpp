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

TEST(CtcDecode, ARisingSpaceScoreInAGapBecomesOneSpace) {
  const std::vector<std::string> keys = {"", "a", "b", " "};
  struct Case {
    float space_in_gap;
    std::string text;
  };
  // The blanks between a and b carry this much of the space class.
  const Case cases[] = {{0.0f, "ab"}, {0.03f, "ab"}, {0.04f, "a b"}, {0.3f, "a b"}};
  for (const Case& c : cases) {
    std::vector<float> scores = steps_of({1, 0, 0, 2}, keys.size());
    scores[2 * keys.size() + 3] = c.space_in_gap;
    const DecodedLine line = ctc_decode(scores.data(), 4, keys.size(), keys);
    EXPECT_EQ(line.text, c.text) << c.space_in_gap;
    // The inferred space is no emitted character: the mean stays the letters'.
    EXPECT_FLOAT_EQ(line.mean_score, 0.9f);
  }
  // A space the model emits itself is not doubled.
  std::vector<float> emitted = steps_of({1, 0, 3, 0, 2}, keys.size());
  emitted[1 * keys.size() + 3] = 0.2f;
  EXPECT_EQ(ctc_decode(emitted.data(), 5, keys.size(), keys).text, "a b");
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
