#include "stage_b/ocr/latin_line.h"

#include <gtest/gtest.h>

namespace fenx {
namespace {

TEST(LatinLine, FullWidthFormsBecomeAsciiOnLatinLines) {
  const std::pair<const char*, const char*> cases[] = {
      {"print（x）", "print(x)"},
      {"KeyError：'name'", "KeyError:'name'"},
      {"delivery：Tuesday，June 4", "delivery: Tuesday, June 4"},
      {"a，b，c", "a, b, c"},
      {"12，500", "12,500"},  // a digit after the comma: as written
      {"Total：＄12．50", "Total:$12.50"},
      {"Done。", "Done."},
      {"Zürich，Genève", "Zürich, Genève"},
      {"wait；then go", "wait; then go"},
      {"x＝［1，2］", "x=[1,2]"},
      {"end，", "end,"},
      {"plain ASCII, untouched.", "plain ASCII, untouched."},
      {"full\u3000width space", "full width space"},
      // A zero for a capital O, but not in numbers.
      {"Monday. 0ctober 6", "Monday. October 6"},
      {"0pen 0x1f 0b101 0ak 10ctober 0rders2", "Open 0x1f 0b101 0ak 10ctober 0rders2"},
      // Digit-like letters inside a number standing apart from words.
      {"lunch at 1l:15, due 2O24-O1-3l", "lunch at 11:15, due 2024-01-31"},
      {"Hello lol 1O0 cool", "Hello lol 100 cool"},
      {"I2C l0 2l 1l0n Io", "I2C l0 2l 1l0n Io"},  // touching a letter, or one digit only
      // A short option's capital O, but not a lone "-0" or a number.
      {"gcc -02 -Wall -c x.c", "gcc -O2 -Wall -c x.c"},
      {"-00 -0s", "-O0 -Os"},
      {"xargs -0 rm; UTC -05:00, -0.5, x-02 -012", "xargs -0 rm; UTC -05:00, -0.5, x-02 -012"},
      // Chinese, Japanese and Korean lines keep their punctuation.
      {"你好，世界", "你好，世界"},
      {"東京（とうきょう）", "東京（とうきょう）"},
      {"안녕하세요，친구", "안녕하세요，친구"},
      {"Price：100元", "Price：100元"},
  };
  for (auto [line, tidy] : cases) EXPECT_EQ(tidy_latin_line(line), tidy) << line;
}

TEST(LatinLine, LatinMeansNoHanKanaOrHangul) {
  EXPECT_TRUE(is_latin_line("Straße 12, Ελλάδα, Москва"));
  EXPECT_TRUE(is_latin_line(""));
  EXPECT_FALSE(is_latin_line("Meeting 会议"));
  EXPECT_FALSE(is_latin_line("カタカナ"));
  EXPECT_FALSE(is_latin_line("한국"));
}

}  // namespace
}  // namespace fenx
