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
      {run + "\xC3\xA9" + run, true},                  // é
      {"abcdefg\xF0\x9F\x98\x80xyz", true},            // a four-byte scalar across a block edge
      {run + "\xC0\x80", false},                       // overlong
      {run + "\xED\xA0\x80" + run, false},             // a surrogate
      {"abcdefg\xE2\x82", false},                      // cut short at the end
      {run + "\x80", false},                           // a lone continuation byte
      {run + "\xF4\x90\x80\x80", false},               // above U+10FFFF
      {std::string("abcdefgh\0\x7F", 10), true},       // NUL and DEL are ASCII
      {"\xC2\x80\xDF\xBF", true},                      // the first and last two-byte scalars
      {"\xC1\xBF", false},                             // an overlong two-byte form
      {"\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80", true},  // U+0800, U+D7FF, U+E000
      {"\xE0\x9F\xBF", false},                         // an overlong three-byte form
      {"\xE2\x82\x41", false},                         // a third byte that does not continue
      {"\xF0\x90\x80\x80\xF4\x8F\xBF\xBF", true},      // U+10000 and U+10FFFF
      {"\xF0\x8F\xBF\xBF", false},                     // an overlong four-byte form
      {"\xF5\x80\x80\x80", false},                     // no lead byte above F4
      {"\xF0\x9F\x98", false},                         // four bytes cut short
  };
  for (const auto& c : cases) {
    // ASCII runs are passed in blocks of sixteen bytes and words of eight:
    // each case is tried at every place within a block.
    for (size_t shift = 0; shift < 16; ++shift) {
      const std::string text = std::string(shift, ' ') + c.text;
      EXPECT_EQ(fenx::is_valid_utf8(text), c.valid) << testing::PrintToString(text);
    }
  }
}

// Every string of up to four bytes drawn from the edges of the lead and
// continuation ranges: valid exactly when the lossy decoding, which replaces
// each invalid part, leaves it as it is.
TEST(UnicodeText, ValidUtf8AgreesWithTheLossyDecodingOnShortStrings) {
  const unsigned char edges[] = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
  size_t valid = 0;
  size_t invalid = 0;
  std::string text;
  auto check = [&](auto&& self, size_t left) -> void {
    if (!text.empty()) {
      const bool expected = fenx::decode_utf8_lossy(text) == text;
      ASSERT_EQ(fenx::is_valid_utf8(text), expected) << testing::PrintToString(text);
      (expected ? valid : invalid) += 1;
    }
    if (left == 0) return;
    for (unsigned char b : edges) {
      text.push_back(static_cast<char>(b));
      self(self, left - 1);
      text.pop_back();
    }
  };
  check(check, 4);
  EXPECT_GT(valid, 1000u);
  EXPECT_GT(invalid, 1000u);
}
