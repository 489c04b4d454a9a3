/*
 * Tests the JSON writer: how format_json_f32, format_json_f64 and format_plain_f32 lay out
 * numbers, which bytes append_json_string escapes, and how a JsonValue built with set, push_back
 * and the array and object makers prints in compact and pretty form. Several tests read the
 * written text back with read_json_text or strtof, so writer and reader are checked against each
 * other.
 */
#include "json/json_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>

#include "json/json_reader.h"

namespace {

using fenx::JsonValue;

TEST(JsonNumbers, F32LayoutTable) {
  struct Case {
    float value;
    const char* text;
  };
  // 0.0000015 stays plain while 1.5e-7 takes an exponent, and 1e12 prints in full while 1e13
  // becomes 1e+13. The digits are the fewest that read back to the same float, so 123456789 prints
  // as 123456790, and whole numbers keep a .0. NaN and both infinities print as null.
  const Case cases[] = {
      {1.0f, "1.0"},
      {0.95f, "0.95"},
      {0.85f, "0.85"},
      {0.000001f, "0.000001"},
      {0.0000015f, "0.0000015"},
      {3e-8f, "3e-8"},
      {1.5e-7f, "1.5e-7"},
      {1e13f, "1e+13"},
      {1.25e13f, "1.25e+13"},
      {1e12f, "1000000000000.0"},
      {123456789.0f, "123456790.0"},
      {16777216.0f, "16777216.0"},
      {12.5f, "12.5"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-0.5f, "-0.5"},
      {-3e-8f, "-3e-8"},
      {std::numeric_limits<float>::max(), "3.4028235e+38"},
      {std::numeric_limits<float>::denorm_min(), "1e-45"},
      {std::nanf(""), "null"},
      {std::numeric_limits<float>::infinity(), "null"},
      {-std::numeric_limits<float>::infinity(), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::format_json_f32(c.value), c.text) << c.text;
}

TEST(JsonNumbers, F32TextReadsBackToTheSameBits) {
  // A fixed seed makes the 200000 bit patterns the same on every run. Non-finite values are
  // skipped because they print as null. The bit comparison means -0.0 and every subnormal must
  // come back exactly.
  std::mt19937 rng(12345);
  for (int i = 0; i < 200000; ++i) {
    const float value = std::bit_cast<float>(static_cast<uint32_t>(rng()));
    if (!std::isfinite(value)) continue;
    const std::string text = fenx::format_json_f32(value);
    const float back = std::strtof(text.c_str(), nullptr);
    ASSERT_EQ(std::bit_cast<uint32_t>(back), std::bit_cast<uint32_t>(value)) << text;
  }
}

TEST(JsonNumbers, WidenedFloatsPrintAsDoubles) {
  // A float widened to double prints with the digits the double needs, so 0.85f shows its binary
  // error, while 0.1 as a double prints short.
  EXPECT_EQ(fenx::format_json_f64(static_cast<double>(0.85f)), "0.8500000238418579");
  EXPECT_EQ(fenx::format_json_f64(static_cast<double>(0.1f)), "0.10000000149011612");
  EXPECT_EQ(fenx::format_json_f64(0.1), "0.1");
  EXPECT_EQ(fenx::format_json_f64(2.0), "2.0");
  EXPECT_EQ(fenx::format_json_f64(1e-300), "1e-300");
  EXPECT_EQ(fenx::format_json_f64(std::nan("")), "null");
}

TEST(JsonNumbers, PlainF32HasNoExponentAndNoPointOnWholeNumbers) {
  struct Case {
    float value;
    const char* text;
  };
  // The plain form drops the trailing .0 and never uses an exponent, so 1e-7 and 1e20 are written
  // out digit by digit.
  const Case cases[] = {{0.55f, "0.55"},
                        {0.5f, "0.5"},
                        {1.0f, "1"},
                        {0.0f, "0"},
                        {2.0f, "2"},
                        {1e-7f, "0.0000001"},
                        {1e20f, "100000000000000000000"},
                        {-0.35f, "-0.35"}};
  for (const Case& c : cases) EXPECT_EQ(fenx::format_plain_f32(c.value), c.text) << c.text;
}

TEST(JsonStrings, EscapesOnlyWhatJsonRequires) {
  std::string out;
  fenx::append_json_string(out, "a\tb\"c\\d/\xc3\xa9\x01\x1f\b\f\n\r\x7f");
  EXPECT_EQ(out, "\"a\\tb\\\"c\\\\d/\xc3\xa9\\u0001\\u001f\\b\\f\\n\\r\x7f\"");
}

// Runs of bytes that need no escape are copied in blocks: every byte that
// does, at every place of a block and next to characters above ASCII,
// still comes out escaped, and what is written reads back as it was.
TEST(JsonStrings, EveryByteIsWrittenSoThatItReadsBack) {
  const std::string filler = "plain \xC3\xA9\xE6\x97\xA5 text, crossing sixteen-byte blocks 0123456789";
  // Each of the 128 ASCII bytes is placed after a prefix of 0 to 40 bytes, cut back to a character
  // boundary, with plain bytes after it.
  for (int byte = 0; byte < 0x80; ++byte) {
    for (size_t at = 0; at <= 40; ++at) {
      size_t cut = std::min(at, filler.size());
      while (cut > 0 && (static_cast<unsigned char>(filler[cut]) & 0xC0) == 0x80) --cut;
      const std::string text = filler.substr(0, cut) + static_cast<char>(byte) + filler.substr(0, 19);
      std::string out;
      fenx::append_json_string(out, text);
      // No raw control byte may remain in the output, wherever the byte fell in a block.
      for (char c : out) ASSERT_GE(static_cast<unsigned char>(c), 0x20) << byte << " at " << at;
      JsonValue back;
      ASSERT_TRUE(fenx::read_json_text(out, back)) << out;
      EXPECT_EQ(back.as_string(), text) << byte << " at " << at;
    }
  }
}

TEST(JsonValue, KeysAreSortedBytewiseAndReplaced) {
  JsonValue v = JsonValue::object();
  v.set("b", 1);
  v.set("a", "x");
  v.set("\xc3\xa9", true);
  v.set("B", nullptr);
  v.set("a", 2.5);
  // Keys sort by byte value, so B (0x42) comes before a, and bytes above ASCII come last. Setting
  // a a second time replaced its value instead of adding a second key.
  EXPECT_EQ(v.to_compact(), "{\"B\":null,\"a\":2.5,\"b\":1,\"\xc3\xa9\":true}");
  ASSERT_NE(v.find("a"), nullptr);
  EXPECT_EQ(v.find("a")->as_double(), 2.5);
  EXPECT_EQ(v.find("zz"), nullptr);
}

TEST(JsonValue, PrettyLayout) {
  JsonValue v = JsonValue::object();
  v.set("empty_list", JsonValue::array());
  v.set("empty_map", JsonValue::object());
  const float vec[] = {0.85f, -1.0f};
  v.set("vec", JsonValue::array_of_f32(vec));
  // set returns a reference to the value it stored, so nested is filled in place after it has been
  // added.
  JsonValue& nested = v.set("nested", JsonValue::object());
  nested.set("n", static_cast<uint64_t>(18446744073709551615ull));
  nested.set("i", -3);
  // Pretty output indents two spaces per level and keeps empty containers on one line. Floats from
  // array_of_f32 print widened to double.
  EXPECT_EQ(v.to_pretty(),
            "{\n"
            "  \"empty_list\": [],\n"
            "  \"empty_map\": {},\n"
            "  \"nested\": {\n"
            "    \"i\": -3,\n"
            "    \"n\": 18446744073709551615\n"
            "  },\n"
            "  \"vec\": [\n"
            "    0.8500000238418579,\n"
            "    -1.0\n"
            "  ]\n"
            "}");
  EXPECT_EQ(v.to_compact(),
            "{\"empty_list\":[],\"empty_map\":{},\"nested\":{\"i\":-3,\"n\":18446744073709551615},"
            "\"vec\":[0.8500000238418579,-1.0]}");
}

TEST(JsonValue, ScalarsAtTopLevel) {
  EXPECT_EQ(JsonValue().to_compact(), "null");
  EXPECT_EQ(JsonValue("t\n").to_pretty(), "\"t\\n\"");
  JsonValue list;
  // push_back on a default, null value turns it into a list.
  list.push_back(1);
  list.push_back(JsonValue::array());
  EXPECT_EQ(list.to_pretty(), "[\n  1,\n  []\n]");
}

}  // namespace
