#include "extraction/text_encoding.h"

#include <gtest/gtest.h>

#include <cstdint>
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

// A flaw or two (an odd byte at the end, a lone surrogate, a U+0000) do not
// make a text binary: each becomes U+FFFD.
TEST(DecodeFileText, Utf16WithAFewFlawsIsTextWithReplacementCharacters) {
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<Utf16Order> order;
    std::string text;  // what decode_file_text gives
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"mark alone", "\xFF\xFE", Utf16Order::little_endian, ""},
      {"surrogate pair",
       std::string("\xFF\xFE"
                   "a\0"
                   "\x3D\xD8\x00\xDE",
                   8),
       Utf16Order::little_endian, "a\xF0\x9F\x98\x80"},
      {"big endian", std::string("\xFE\xFF\0h\0i", 6), Utf16Order::big_endian, "hi"},
      {"odd byte at the end",
       std::string("\xFF\xFE"
                   "a\0b",
                   5),
       Utf16Order::little_endian, "a" + fffd},
      {"odd byte at the end, big endian", std::string("\xFE\xFF\0a\0b\0", 7), Utf16Order::big_endian,
       "ab" + fffd},
      {"U+0000 unit",
       std::string("\xFF\xFE"
                   "a\0\0\0",
                   6),
       Utf16Order::little_endian, "a" + fffd},
      {"lone high surrogate",
       std::string("\xFF\xFE\x3D\xD8"
                   "a\0",
                   6),
       Utf16Order::little_endian, fffd + "a"},
      {"high surrogate at the end",
       std::string("\xFF\xFE"
                   "a\0\x3D\xD8",
                   6),
       Utf16Order::little_endian, "a" + fffd},
      {"lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), Utf16Order::little_endian, fffd},
      {"no mark", std::string("a\0b\0", 4), std::nullopt, std::string("a\0b\0", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(utf16_text_order(c.bytes), c.order);
    EXPECT_EQ(decode_file_text(c.bytes), c.text);
  }
}

std::string utf16le(const std::u16string& units) {
  std::string bytes = "\xFF\xFE";
  for (char16_t unit : units) {
    bytes.push_back(static_cast<char>(unit & 0xFF));
    bytes.push_back(static_cast<char>(unit >> 8));
  }
  return bytes;
}

// One flaw is allowed, and one more per 1,024 code units; data with flaws all
// over stays binary whatever its first two bytes.
TEST(DecodeFileText, ManyFlawsMeanBinaryData) {
  EXPECT_EQ(utf16_text_order(utf16le(u"ab") + std::string("\x00\xDE\x00\xDE", 4)), std::nullopt);
  std::u16string long_text;
  for (int i = 0; i < 4096; ++i) long_text += u"Grüße ";
  std::u16string flawed = long_text;
  for (size_t at : {10u, 5000u, 10000u, 20000u}) flawed[at] = 0xDC00;  // four lone surrogates
  EXPECT_EQ(utf16_text_order(utf16le(flawed)), Utf16Order::little_endian);
  for (size_t at = 7; at < flawed.size(); at += 1000) flawed[at] = 0xDC00;
  EXPECT_EQ(utf16_text_order(utf16le(flawed)), std::nullopt);
  // Bytes of no format at all after FF FE: about one unit in thirty is a
  // surrogate, most of them unpaired.
  std::string noise = "\xFF\xFE";
  uint32_t state = 12345;
  for (int i = 0; i < 20000; ++i) {
    state = state * 1103515245u + 12345u;
    noise.push_back(static_cast<char>(state >> 16));
  }
  EXPECT_EQ(utf16_text_order(noise), std::nullopt);
}

}  // namespace
}  // namespace fenx
