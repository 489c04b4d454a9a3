// Small helpers of the writing commands: Unicode trimming, base64, the tag
// specs of `tag`, and the text preview.
#include <gtest/gtest.h>

#include "commands/new_items.h"
#include "commands/tag_specs.h"
#include "util/base64.h"
#include "util/unicode_space.h"

namespace vandu {
namespace {

TEST(TrimUnicodeSpace, RemovesAsciiAndWideSpaceAtBothEnds) {
  // Leading tab, CR, LF and space are removed, and so are the multi-byte space characters at the
  // end. The space between the letters stays.
  EXPECT_EQ(trim_unicode_space("\t\r\n a b \xC2\xA0\xE3\x80\x80"), "a b");
  EXPECT_EQ(trim_unicode_space("\xE2\x80\xA8x\xE2\x80\x89"), "x");
  // A string made only of space characters trims to empty.
  EXPECT_EQ(trim_unicode_space(" \xC2\x85 "), "");
  EXPECT_EQ(trim_unicode_space("\xC3\xA9"), "\xC3\xA9");          // a letter, not space
  // Only characters with the Unicode White_Space property are trimmed. This byte sequence is kept
  // whole.
  EXPECT_EQ(trim_unicode_space("\xE2\x80\x8B"), "\xE2\x80\x8B");  // zero-width space is not White_Space
}

TEST(Base64, MatchesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  // An input whose length is one or two bytes past a multiple of three gets "==" or "=" padding:
  // "f" gives "Zg==" and "fo" gives "Zm8=". The high bytes check that the encoder reads input
  // bytes as unsigned.
  for (const auto& [plain, encoded] : cases) EXPECT_EQ(base64_encode(plain), encoded) << plain;
}

TEST(TagSpecs, FollowTheAddRemoveGrammar) {
  using List = std::vector<std::string>;
  struct Case {
    List current;
    List specs;
    List expected;
  };
  const Case cases[] = {
      {{}, {"+ops", "#ops", "ops"}, {"ops"}}, {{"old", "keep"}, {"-#old"}, {"keep"}},
      {{"-old", "old"}, {"--old"}, {"old"}},  {{"a"}, {"-"}, {"a"}},
      {{}, {"#+x", "+#y"}, {"+x", "y"}},      {{"a"}, {"+", "#", "++##"}, {"a"}},
      {{"x", "y"}, {"-x", "+x"}, {"y", "x"}}, {{"ops"}, {"Ops"}, {"ops", "Ops"}},
      {{"a", "", "a", "b"}, {}, {"a", "b"}},  {{" spaced "}, {"- spaced "}, {}},
  };
  // Spec results from these rows: adding a tag that is already present does not repeat it.
  // Matching is case-sensitive, so "Ops" sits beside "ops". "-x" then "+x" moves x to the end. The
  // bare markers "-", "+" and "#" change nothing. Empty and repeated current tags are dropped even
  // when there are no specs.
  for (const Case& c : cases) EXPECT_EQ(apply_tag_specs(c.current, c.specs), c.expected);
}

TEST(TextPreview, FirstNonBlankLineTrimmedAndCut) {
  // Leading blank lines are skipped. The "\r" and the spaces around the first line are trimmed,
  // and the later line is not used.
  EXPECT_EQ(text_preview("\n\n  hello  \r\nsecond"), "hello");
  EXPECT_EQ(text_preview(" \t\n"), "");
  std::string long_line;
  for (int i = 0; i < 300; ++i) long_line += "\xC3\xA9";  // two bytes each
  const std::string preview = text_preview(long_line + "\nnext");
  // 300 two-byte letters make 600 bytes, and the preview is cut to 400. That is an even count, so
  // no letter is split. The text after the newline is never reached.
  EXPECT_EQ(preview.size(), 400u);
}

}  // namespace
}  // namespace vandu
