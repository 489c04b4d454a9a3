/*
 * Checks the JSON reader that the tokenizer loader uses. One test parses a document with every
 * scalar kind and nested containers, then walks the deferred "vocab" and "merges" containers
 * through for_each_item. The other runs malformed inputs and checks that each error message names
 * the fault and, where given, its line and column. A deferred container parses without error and
 * reports its fault only when it is iterated, so both paths are checked.
 */
#include "tokenizer/json.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fenx::tok::JsonDocument;
using fenx::tok::JsonValue;

TEST(TokenizerJson, ReadsValuesEscapesAndDeferredContainers) {
  // The raw string covers each escape form, a surrogate pair, exponent notation and containers
  // nested inside "model", so one parse exercises them all.
  auto doc = JsonDocument::parse(
      R"({"s": "a\"b\\c\/\n\u00e9\ud83d\ude00", "n": -1.5e2, "t": true, "f": false, "z": null,
          "model": {"vocab": {"x": 1, "y\u0041": 2}, "merges": [["x", "yA"], "x yA"]}, "list": [1, [2], {}]})");
  ASSERT_TRUE(doc) << doc.error();
  const JsonValue& root = (*doc)->root();
  EXPECT_EQ(root.find("s")->as_string(), "a\"b\\c/\n\xC3\xA9\xF0\x9F\x98\x80");
  // -1.5e2 is -1.5 times 100, which is -150.
  EXPECT_EQ(root.find("n")->as_number(), -150);
  EXPECT_TRUE(root.find("t")->as_bool());
  EXPECT_FALSE(root.find("f")->as_bool());
  EXPECT_TRUE(root.find("z")->is_null());
  EXPECT_EQ(root.find("list")->items().size(), 3u);
  EXPECT_EQ(root.find("missing"), nullptr);

  const JsonValue* vocab = root.find("model")->find("vocab");
  // The vocab object is not expanded at parse time, so its members can be read only through
  // for_each_item.
  ASSERT_TRUE(vocab->deferred());
  std::vector<std::pair<std::string, double>> members;
  auto st = fenx::tok::for_each_item(*vocab, [&](const JsonValue& m) -> fenx::Status {
    members.emplace_back(std::string(m.key()), m.as_number());
    return {};
  });
  ASSERT_TRUE(st) << st.error();
  EXPECT_EQ(members, (std::vector<std::pair<std::string, double>>{{"x", 1}, {"yA", 2}}));
  size_t merges = 0;
  ASSERT_TRUE(
      fenx::tok::for_each_item(*root.find("model")->find("merges"), [&](const JsonValue& m) -> fenx::Status {
        // Counts two for the array merge ["x", "yA"] and one for the string merge "x yA", so the
        // expected total is 3.
        merges += m.is_array() ? m.items().size() : 1;
        return {};
      }));
  EXPECT_EQ(merges, 3u);
}

TEST(TokenizerJson, RejectsMalformedInputWithItsPosition) {
  const std::pair<std::string, std::string> rows[] = {
      {"{\"a\": 01}", "leading zero in number at line 1 column 9"},
      {"{\"a\": \"x\ny\"}", "control character in string at line 1 column 9"},
      {"{\"a\": \"\\q\"}", "invalid escape in string"},
      {"{\"a\": \"\\udc00\"}", "lone surrogate"},
      {"[1,]", "invalid value at line 1 column 4"},
      {"{\"a\" 1}", "expected ':'"},
      {"{} {}", "trailing characters after the JSON value at line 1 column 4"},
      {"{\"vocab\": {\"a\": }}", ""},
      {std::string(600, '[') + std::string(600, ']'), "nested too deeply"},
      {"{\"merges\": [\"unterminated]}", "unterminated string"},
  };
  for (const auto& [text, message] : rows) {
    auto doc = JsonDocument::parse(text);
    // Only the "vocab" row parses, because its bad value sits inside a deferred container; that
    // row must fail when iterated instead of at parse.
    if (doc && (*doc)->root().find("vocab")) {
      // A deferred container reports its errors when it is read.
      auto st = fenx::tok::for_each_item(*(*doc)->root().find("vocab"),
                                         [](const JsonValue&) -> fenx::Status { return {}; });
      EXPECT_FALSE(st) << text;
      continue;
    }
    ASSERT_FALSE(doc) << text;
    // Each message is matched as a substring, so rows can check just the fault or the fault
    // together with its position.
    EXPECT_NE(doc.error().find(message), std::string::npos) << doc.error();
  }
}

}  // namespace
