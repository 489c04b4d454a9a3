#include "extraction/tidy_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/unicode_space.h"

namespace fenx {
namespace {

TEST(TidyText, TrimsLinesDropsLeadingBlanksAndCollapsesBlankRuns) {
  std::string text = "  \n\n   First line here\nsecond line\r\n\n\n\nlast words   ";
  auto tidy = tidy_text(text);
  ASSERT_TRUE(tidy.has_value());
  EXPECT_EQ(*tidy, "First line here\nsecond line\n\nlast words");
}

TEST(TidyText, KeepsIndentationInsideTheText) {
  auto tidy = tidy_text("heading words\n    indented body\n");
  ASSERT_TRUE(tidy.has_value());
  EXPECT_EQ(*tidy, "heading words\n    indented body");
}

TEST(TidyText, NeedsEightAlphanumericCharacters) {
  EXPECT_FALSE(tidy_text("a b c d e f g").has_value());
  EXPECT_EQ(tidy_text("a b c d e f g h").value_or(""), "a b c d e f g h");
  EXPECT_FALSE(tidy_text("").has_value());
  EXPECT_FALSE(tidy_text(" \n\t\n ... !!! --- ***").has_value());
}

TEST(TidyText, CountsLettersAndDigitsOfAnyScript) {
  // Four Cyrillic letters and four Devanagari characters, two of them vowel signs.
  EXPECT_TRUE(tidy_text("\xD0\xB4\xD0\xBE\xD0\xBC\xD0\xB0 \xE0\xA4\x95\xE0\xA4\xBE\xE0\xA4\xAE\xE0\xA4\xBF")
                  .has_value());
  // Superscript digits and Roman numerals are numeric.
  EXPECT_TRUE(tidy_text("\xC2\xB2\xC2\xB3 \xE2\x85\xA0\xE2\x85\xA1 ab cd").has_value());
  EXPECT_EQ(count_alnum("__ -- ab", 8), 2u);
}

TEST(TidyText, TrailingUnicodeSpaceIsRemoved) {
  auto tidy = tidy_text("abcdefgh\xC2\xA0\xE3\x80\x80\nsecond");
  ASSERT_TRUE(tidy.has_value());
  EXPECT_EQ(*tidy, "abcdefgh\nsecond");
}

TEST(TidyText, StopsAfterTheLineThatCrossesTheCap) {
  std::string line(999, 'x');
  std::string text;
  for (int i = 0; i < 200; ++i) text += line + "\n";
  auto tidy = tidy_text(text);
  ASSERT_TRUE(tidy.has_value());
  // 103 lines of 1,000 bytes (with their breaks) pass 102,399; the last is whole.
  EXPECT_EQ(tidy->size(), 103u * 1000 - 1);
  EXPECT_GT(tidy->size(), kExtractedTextCap);
  EXPECT_EQ(tidy->substr(tidy->size() - 999), line);
}

// A line that would carry the text past the limit is cut inside, at a
// character boundary: a paragraph or a page written on one line is capped
// like any other text.
TEST(TidyText, CutsALongLineAtACharacterBoundary) {
  for (const std::string& unit :
       {std::string("word "), std::string("\xC3\xA9t\xC3\xA9 "), std::string("\xE6\x9D\xB1\xE4\xBA\xAC"),
        std::string("\xF0\x9F\x98\x80"
                    "a")}) {
    std::string line;
    while (line.size() < 1'000'000) line += unit;
    const std::vector<std::string> texts = {line, std::string("first short line\n").append(line),
                                            std::string(102'000, 'p').append("\n").append(line)};
    for (const std::string& text : texts) {
      auto tidy = tidy_text(text);
      ASSERT_TRUE(tidy.has_value());
      EXPECT_LE(tidy->size(), kExtractedTextLimit) << unit;
      EXPECT_GT(tidy->size(), kExtractedTextLimit - 8) << unit;
      EXPECT_TRUE(is_valid_utf8(*tidy)) << unit;
    }
  }
}

TEST(StripMarkup, RemovesTagsAndStrayClosingBrackets) {
  EXPECT_EQ(strip_markup("<p class=\"a\">Hello <b>world</b></p>"), "Hello world");
  EXPECT_EQ(strip_markup("x < y > z"), "x  z");
  EXPECT_EQ(strip_markup("a > b"), "a  b");
  EXPECT_EQ(strip_markup("open <tag never closed"), "open ");
}

TEST(StripMarkup, DecodesSixEntitiesInOrder) {
  EXPECT_EQ(strip_markup("&amp;&lt;&gt;&quot;&#39;&nbsp;"), "&<>\"' ");
  EXPECT_EQ(strip_markup("&amp;lt;"), "<");
  EXPECT_EQ(strip_markup("&copy; &#60;"), "&copy; &#60;");
}

}  // namespace
}  // namespace fenx
