#include "pipeline/text_form.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string text;
  std::string plain;
};

// Texts as systems save them: byte-order marks at the start (doubled by a
// second tool), lines ended by CR alone (classic Mac OS), by CRLF (Windows)
// or by a mix of all three, and carriage returns at the very ends.
TEST(TextForm, ByteOrderMarksGoAndLoneCarriageReturnsEndLines) {
  const Case cases[] = {
      {"", ""},
      {"plain", "plain"},
      {"\xEF\xBB\xBF{\"a\": 1}", "{\"a\": 1}"},
      {"\xEF\xBB\xBF\xEF\xBB\xBFx", "x"},
      // Only marks at the start are a file's; one further in is a character.
      {"a\xEF\xBB\xBF"
       "b",
       "a\xEF\xBB\xBF"
       "b"},
      {"a,b\r1,2\r3,4\r", "a,b\n1,2\n3,4\n"},
      {"a\r\nb\r\n", "a\r\nb\r\n"},
      {"a\rb\r\nc\nd\r", "a\nb\r\nc\nd\n"},
      {"\r\r\n\r", "\n\r\n\n"},
      {"\r", "\n"},
      {"\xEF\xBB\xBF\rx", "\nx"},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::in_plain_form(c.text), c.plain) << c.text;
}

}  // namespace
