// Output forms: list lines, ages, titles, tags, the JSON forms, truncation.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "app/output.h"
#include "util/text.h"

namespace vandu {
namespace {

// A fixed clock for every age in this file; item() stamps both times with it, so an untouched item
// is zero seconds old and its list line shows "now".
constexpr int64_t kNow = 1700000000;

// Builds an item with only the uid and both times set; every other field keeps its default, which
// the ItemJson test below shows as kind "string", source "clipboard", byte_size 0, have_blob and
// promoted false, and empty tag lists.
Vandu item(std::string uid) {
  Vandu v;
  v.uid = std::move(uid);
  v.created_at = kNow;
  v.updated_at = kNow;
  return v;
}

// The limit counts characters, not bytes: the four-byte ninth character is dropped whole at 8 and
// kept whole at 9, and a two-byte character is never split.
TEST(TruncateChars, CountsScalarValues) {
  EXPECT_EQ(truncate_chars("abc", 8), "abc");
  const std::string astral = "abcdefgh\xF0\x9F\x98\x80tail";  // ninth character outside the BMP
  EXPECT_EQ(truncate_chars(astral, 8), "abcdefgh");
  EXPECT_EQ(truncate_chars(astral, 9), "abcdefgh\xF0\x9F\x98\x80");
  EXPECT_EQ(truncate_chars("\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
  EXPECT_EQ(truncate_chars("", 3), "");
}

// Ages under 8 seconds, including negative ones from a creation time ahead of the clock, print
// "now"; each larger unit rounds down, so 3*86400+5 gives "3d".
TEST(AgeText, Thresholds) {
  const std::pair<int64_t, const char*> cases[] = {
      {-50, "now"},  {0, "now"},   {7, "now"},     {8, "8s"},     {59, "59s"},          {60, "1m"},
      {3599, "59m"}, {3600, "1h"}, {86399, "23h"}, {86400, "1d"}, {3 * 86400 + 5, "3d"}};
  for (const auto& [age, text] : cases) EXPECT_EQ(age_text(age), text) << age;
}

// age_seconds(now, created) is now minus created, clamped to the int64 range: kNow - kMin and -5 -
// kMax would overflow, so they give kMax and kMin, while kNow - kMax fits and is returned as is.
TEST(AgeText, AgesOfExtremeTimesSaturate) {
  constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  EXPECT_EQ(age_seconds(kNow, kNow - 90), 90);
  EXPECT_EQ(age_seconds(kNow, kMin), kMax);
  EXPECT_EQ(age_seconds(-5, kMax), kMin);
  EXPECT_EQ(age_seconds(kNow, kMax), kNow - kMax);
  Vandu v = item("u");
  v.created_at = kMin;
  v.title = "t";
  // kMax seconds over 86400 is 106751991167300 whole days; a too-wide age keeps its two-space gap
  // and pushes the later columns right instead of being cut.
  EXPECT_EQ(item_list_line(v, v.uid, kNow), "  u  106751991167300d  string  t");
  v.created_at = kMax;
  EXPECT_EQ(item_list_line(v, v.uid, kNow), "  u    now  string  t");
}

// A promoted item's star takes the place of the two leading spaces; 90 seconds rounds down to
// "1m", right-aligned in five columns after the two-space gap.
TEST(ListLine, PromotedStringItem) {
  Vandu v = item("0190f3c2-7777-aaaa");
  v.promoted = true;
  v.created_at = kNow - 90;
  v.title = "Hello";
  EXPECT_EQ(item_list_line(v, "0190f3c2", kNow), "\xE2\x98\x85 0190f3c2     1m  string  Hello");
}

// With no title the filename is shown; user tags come first, then machine tags, each with "#", and
// the machine tag "secret" is hidden.
TEST(ListLine, FileItemWithTagsAndSecretHidden) {
  Vandu v = item("0190f3c2-8888");
  v.kind = "file";
  v.created_at = kNow - 3 * 86400;
  v.filename = "report.pdf";
  v.user_tags = {"work"};
  v.tags = {"document", "secret"};
  EXPECT_EQ(item_list_line(v, "0190f3c2", kNow), "  0190f3c2     3d  file    report.pdf  #work #document");
}

// The kind column is padded to six characters: a longer kind gets only the two-space gap, and a
// three-character kind gets three spaces of padding plus the gap, however many bytes it has.
TEST(ListLine, LongKindShiftsAndPaddingCountsCharacters) {
  Vandu v = item("\xC3\xA9\xC3\xA9");
  v.kind = "textblob";
  v.content = "x";
  EXPECT_EQ(item_list_line(v, v.uid, kNow), "  \xC3\xA9\xC3\xA9    now  textblob  x");
  Vandu accented = item("u");
  accented.kind = "\xC3\xA9t\xC3\xA9";  // three characters, five bytes
  accented.title = "t";
  EXPECT_EQ(item_list_line(accented, accented.uid, kNow), "  u    now  \xC3\xA9t\xC3\xA9     t");
}

// The source is the first present field among title, preview, filename and content; its text up to
// the first "\n" or "\r\n" is used, cut to 72 characters, and a lone "\r" is not a line break.
TEST(DisplayTitle, FirstPresentFieldFirstLine) {
  Vandu v = item("u");
  EXPECT_EQ(display_title(v), "(untitled)");
  v.content = "\r\nsecond";
  EXPECT_EQ(display_title(v), "");
  v.filename = "f.txt";
  EXPECT_EQ(display_title(v), "f.txt");
  v.preview = "line one\r\nline two";
  EXPECT_EQ(display_title(v), "line one");
  v.title = "";
  EXPECT_EQ(display_title(v), "");  // a present empty title stops the search
  v.title = std::string(80, 'a') + "\nb";
  EXPECT_EQ(display_title(v), std::string(72, 'a'));
  v.title = "a\rb";
  EXPECT_EQ(display_title(v), "a\rb");
}

// User tags are kept as stored, duplicates and "secret" included; from machine tags only the exact
// lowercase "secret" is dropped, so "Secret" stays.
TEST(VisibleTags, UserTagsThenMachineTagsWithoutSecret) {
  Vandu v = item("u");
  v.user_tags = {"secret", "a", "a"};
  v.tags = {"secret", "Secret", "b"};
  EXPECT_EQ(visible_tags(v), (std::vector<std::string>{"secret", "a", "a", "Secret", "b"}));
}

// The value form sorts keys and leaves out unset optional fields such as a missing mime, while the
// pretty form starts with uid and omits "attachments" when the item has none.
TEST(ItemJson, ValueFormSortsKeysAndLeavesOutAbsentFields) {
  Vandu v = item("u");
  v.attachments = {{"a1", "n", std::nullopt, 3}, {"a2", "m", "text/plain", 0}};
  v.user_tags = {"z"};
  const std::string compact = compact_json(item_json_value(v));
  EXPECT_EQ(
      compact,
      "{\"attachments\":[{\"id\":\"a1\",\"name\":\"n\",\"size\":3},{\"id\":\"a2\",\"mime\":\"text/"
      "plain\",\"name\":"
      "\"m\",\"size\":0}],\"byte_size\":0,\"created_at\":1700000000,\"have_blob\":false,\"kind\":\"string\","
      "\"promoted\":false,\"source\":\"clipboard\",\"tags\":[],\"uid\":\"u\",\"updated_at\":1700000000,"
      "\"user_tags\":[\"z\"]}");
  EXPECT_TRUE(pretty_json(item_json_pretty(v)).starts_with("{\n  \"uid\": \"u\",\n"));
  EXPECT_EQ(compact_json(item_json_pretty(item("w"))).find("attachments"), std::string::npos);
}

}  // namespace
}  // namespace vandu
