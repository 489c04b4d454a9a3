/*
 * Tests split_text, which cuts a text at the matches that a Pattern finds. The helper finds every
 * match, then hands them to split_text with a behavior and an invert flag that decide where each
 * match goes. One test runs each behavior on the same delimiters; another keeps the matches of a
 * regex by inverting the split.
 */
#include "tokenizer/split_behavior.h"

#include <gtest/gtest.h>

namespace {

using fenx::tok::Pattern;
using fenx::tok::SplitBehavior;

// The caller's text, its matches and the behavior all go to split_text, which fills the output
// vector.
std::vector<std::string> split(std::string_view text, const Pattern& p, SplitBehavior b,
                               bool invert = false) {
  std::vector<std::string> out;
  fenx::tok::split_text(text, p.find_all(text), b, invert, out);
  return out;
}

TEST(SplitBehavior, EachBehaviorOnTheSameDelimiters) {
  using V = std::vector<std::string>;
  const Pattern dash = *Pattern::literal("-");
  const std::pair<SplitBehavior, V> rows[] = {
      {SplitBehavior::removed, V{"the", "final", "countdown"}},
      {SplitBehavior::isolated, V{"the", "-", "final", "-", "-", "countdown"}},
      {SplitBehavior::merged_with_previous, V{"the-", "final-", "-", "countdown"}},
      {SplitBehavior::merged_with_next, V{"the", "-final", "-", "-countdown"}},
      {SplitBehavior::contiguous, V{"the", "-", "final", "--", "countdown"}},
  };
  // In "the-final--countdown", "contiguous" joins the two adjacent dashes into one "--" piece,
  // while "isolated" keeps them as two.
  for (const auto& [behavior, want] : rows) EXPECT_EQ(split("the-final--countdown", dash, behavior), want);
  // A leading delimiter with nothing before it stays alone under merged_with_previous, and a
  // trailing one stays alone under merged_with_next.
  EXPECT_EQ(split("-a-", dash, SplitBehavior::merged_with_next), (V{"-a", "-"}));
  EXPECT_EQ(split("-a-", dash, SplitBehavior::merged_with_previous), (V{"-", "a-"}));
}

TEST(SplitBehavior, InvertedRegexKeepsTheMatches) {
  const Pattern words = *Pattern::regex("\\w+|[^\\w\\s]+");
  // With inversion, the matches themselves become the pieces and the text between them is dropped,
  // so the double blank disappears.
  EXPECT_EQ(split("Hi, you  there!", words, SplitBehavior::removed, true),
            (std::vector<std::string>{"Hi", ",", "you", "there", "!"}));
  // Look-ahead, as byte-level patterns use it: blanks before a word stay with it.
  const Pattern blanks = *Pattern::regex("\\s+(?!\\S)|\\s+");
  // Over three blanks, the look-ahead alternative takes only the first two, since a third blank
  // still follows them; the last blank, followed by "b", falls to the plain \s+ alternative.
  EXPECT_EQ(split("a   b", blanks, SplitBehavior::isolated), (std::vector<std::string>{"a", "  ", " ", "b"}));
  // Parsing the name "Merged" fails and gives a falsy result.
  EXPECT_FALSE(fenx::tok::parse_split_behavior("Merged"));
}

}  // namespace
