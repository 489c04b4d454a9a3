#include "util/unicode_space.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeUtf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xff"
       "b",
       "a\xef\xbf\xbd"
       "b"},
      // A truncated three-byte sequence is one replacement, not two.
      {"\xe2\x82", "\xef\xbf\xbd"},
      {"\xe2\x82"
       "x",
       "\xef\xbf\xbd"
       "x"},
      // Surrogates and overlong forms: every byte is its own subpart.
      {"\xed\xa0\x80", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xc0\xaf", "\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xf0\x9f\x98", "\xef\xbf\xbd"},
      {"\xf0\x9f\x98\x80", "\xf0\x9f\x98\x80"},
      {std::string("nul\0byte", 8), std::string("nul\0byte", 8)},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::decode_utf8_lossy(c.in), c.out);
}

TEST(UnicodeText, TrimBlankAndScalarCounting) {
  EXPECT_EQ(fenx::trim_unicode_space("\u3000 x y\t\n"), "x y");
  EXPECT_EQ(fenx::trim_unicode_space_start("\u00a0 x "), "x ");
  EXPECT_TRUE(fenx::is_blank(" \r\n\u2028"));
  EXPECT_FALSE(fenx::is_blank(" .\n"));
  EXPECT_EQ(fenx::scalar_count("h\xc3\xa9llo\xf0\x9f\x98\x80"), 6u);
  EXPECT_EQ(fenx::first_scalars("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
  EXPECT_EQ(fenx::first_scalars("ab", 4), "ab");
  EXPECT_EQ(fenx::first_scalars("ab", 0), "");
}

}  // namespace

// Long ASCII runs are passed in blocks; what follows or interrupts them must
// still be judged byte by byte, wherever it falls in a block.
TEST(UnicodeText, ValidUtf8AroundAsciiRuns) {
  const std::string run(37, 'a');
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {run, true},
      {run + "\xC3\xA9" + run, true},             // é
      {"abcdefg\xF0\x9F\x98\x80xyz", true},       // a four-byte scalar across a block edge
      {run + "\xC0\x80", false},                  // overlong
      {run + "\xED\xA0\x80" + run, false},        // a surrogate
      {"abcdefg\xE2\x82", false},                 // cut short at the end
      {run + "\x80", false},                      // a lone continuation byte
      {run + "\xF4\x90\x80\x80", false},          // above U+10FFFF
      {std::string("abcdefgh\0\x7F", 10), true},  // NUL and DEL are ASCII
  };
  for (const auto& c : cases) {
    for (size_t shift = 0; shift < 8; ++shift) {
      const std::string text = std::string(shift, ' ') + c.text;
      EXPECT_EQ(fenx::is_valid_utf8(text), c.valid) << testing::PrintToString(text);
    }
  }
}
