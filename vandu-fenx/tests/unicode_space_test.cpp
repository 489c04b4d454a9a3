/*
 * Checks that lossy UTF-8 decoding replaces each malformed part with one replacement sequence and
 * leaves valid input alone, and checks the Unicode-aware trimming, blank test, scalar counting and
 * scalar-prefix helpers on short literals.
 */
#include "unicode_space.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeUtf8Lossy, ReplacesEachMaximalInvalidSubpart) {
  // Each case pairs an input with its exact expected output, and valid input comes back byte for
  // byte, including an embedded NUL.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"plain", "plain"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"a\xff" "b", "a\xef\xbf\xbd" "b"},
      // A truncated three-byte sequence is one replacement, not two.
      {"\xe2\x82", "\xef\xbf\xbd"},
      {"\xe2\x82" "x", "\xef\xbf\xbd" "x"},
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
  // Ten bytes hold six scalars, because each multi-byte sequence counts once.
  EXPECT_EQ(fenx::scalar_count("h\xc3\xa9llo\xf0\x9f\x98\x80"), 6u);
  // The count is in scalars, not bytes: two scalars here are the first four of six bytes.
  EXPECT_EQ(fenx::first_scalars("\xc3\xa9\xc3\xa9\xc3\xa9", 2), "\xc3\xa9\xc3\xa9");
  // Asking for more scalars than exist returns the whole string, and zero returns an empty one.
  EXPECT_EQ(fenx::first_scalars("ab", 4), "ab");
  EXPECT_EQ(fenx::first_scalars("ab", 0), "");
}

}  // namespace
