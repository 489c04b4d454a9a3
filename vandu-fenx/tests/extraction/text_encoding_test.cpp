#include "extraction/text_encoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace fenx {
namespace {

std::string data_file(const std::string& name) {
  std::ifstream in(std::string(FENX_TEST_DATA_DIR) + "/text_encodings/" + name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The same text saved by iconv as UTF-16 in either byte order reads back as
// its UTF-8 original (Latin, Romanian and Cyrillic names).
TEST(DecodeFileText, Utf16TextsWithAMarkBecomeTheirUtf8Original) {
  const std::string original = data_file("man-db-thanks.utf8.txt");
  ASSERT_FALSE(original.empty());
  const std::string little = data_file("man-db-thanks.utf16le.txt");
  const std::string big = data_file("man-db-thanks.utf16be.txt");
  EXPECT_EQ(utf16_text_order(little), Utf16Order::little_endian);
  EXPECT_EQ(utf16_text_order(big), Utf16Order::big_endian);
  EXPECT_EQ(decode_file_text(little), original);
  EXPECT_EQ(decode_file_text(big), original);
  EXPECT_EQ(utf16_text_order(original), std::nullopt);
  EXPECT_EQ(decode_file_text(original), original);
}

TEST(DecodeFileText, OnlyWellFormedUtf16CountsAsText) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Utf16Order> order;
    std::string text;  // what decode_file_text gives
  };
  const Case cases[] = {
      {"mark alone", "\xFF\xFE", Utf16Order::little_endian, ""},
      {"surrogate pair",
       std::string("\xFF\xFE"
                   "a\0"
                   "\x3D\xD8\x00\xDE",
                   8),
       Utf16Order::little_endian, "a\xF0\x9F\x98\x80"},
      {"big endian", std::string("\xFE\xFF\0h\0i", 6), Utf16Order::big_endian, "hi"},
      {"odd length",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       std::nullopt,
       std::string("\xEF\xBF\xBD\xEF\xBF\xBD"
                   "a\0b",
                   9)},
      {"U+0000 unit",
       std::string("\xFF\xFE"
                   "a\0\0\0",
                   6),
       std::nullopt,
       std::string("\xEF\xBF\xBD\xEF\xBF\xBD"
                   "a\0\0\0",
                   10)},
      {"lone high surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       std::nullopt,
       std::string("\xEF\xBF\xBD\xEF\xBF\xBD=\xEF\xBF\xBD"
                   "a\0",
                   12)},
      {"lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), std::nullopt,
       std::string("\xEF\xBF\xBD\xEF\xBF\xBD\0\xEF\xBF\xBD", 10)},
      {"no mark", std::string("a\0b\0", 4), std::nullopt, std::string("a\0b\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16_text_order(c.bytes), c.order);
    EXPECT_EQ(decode_file_text(c.bytes), c.text);
  }
}

}  // namespace
}  // namespace fenx
