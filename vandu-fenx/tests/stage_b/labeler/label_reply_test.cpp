/*
 * Tests parse_label_reply, which takes a title and tags from free-form reply text. The first
 * brace-balanced object is found while skipping braces inside strings, and that object is parsed.
 * A missing or wrongly typed member gives an empty value, while a missing or unparsable object
 * gives no label. Tags pass one by one through clean_label_tag, which lower-cases them and allows
 * only letters, digits and hyphens. Rejected tags and duplicates are dropped before the cap of six
 * is applied.
 */
#include "stage_b/labeler/label_reply.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using fenx::parse_label_reply;

struct ReplyCase {
  const char* name;
  std::string reply;
  // The expected parse yields no label when title is empty. Otherwise title holds the expected
  // title and tags the expected tags.
  std::optional<std::string> title;  // nothing: no label at all
  std::vector<std::string> tags;
};

TEST(ParseLabelReply, ReadsTheFirstBalancedObject) {
  const ReplyCase cases[] = {
      {"greeting, object and closing sentence",
       "Sure! Here you go:\n{\"title\": \"  Receipt from the bakery \", \"tags\": [\"Food\", \"receipt\", "
       "\"food\", \"data\"]}\nHope this helps.",
       "Receipt from the bakery",
       {"food", "receipt"}},
      {"brace inside the title", R"({"title": "Set {x} up", "tags": ["setup"]})", "Set {x} up", {"setup"}},
      {"escaped quote then a brace",
       R"({"title": "say \"}\" twice", "tags": []} tail)",
       "say \"}\" twice",
       {}},
      {"escaped backslash ends the string", R"({"title": "C:\\", "tags": ["windows"]})", "C:\\", {"windows"}},
      {"nested object counted",
       R"(x {"title": "t", "meta": {"a": 1}, "tags": ["a1"]} {"title": "later"})",
       "t",
       {"a1"}},
      {"no title member", R"({"tags": ["aws"]})", "", {"aws"}},
      {"title not a string", R"({"title": 7, "tags": ["aws"]})", "", {"aws"}},
      {"tags as a text", R"({"title": "T", "tags": "aws, billing"})", "T", {}},
      {"non-string elements skipped",
       R"({"title": "T", "tags": [1, null, "aws", ["x"], "billing"]})",
       "T",
       {"aws", "billing"}},
      {"eight good tags keep six",
       R"({"title": "T", "tags": ["a1", "b2", "c3", "d4", "e5", "f6", "g7", "h8"]})",
       "T",
       {"a1", "b2", "c3", "d4", "e5", "f6"}},
      {"dropped tags do not count toward six",
       R"({"title": "T", "tags": ["a1", "data", "b2", "a1", "c3", "d4", "e5", "f6", "g7"]})",
       "T",
       {"a1", "b2", "c3", "d4", "e5", "f6"}},
      {"no opening brace", "I cannot label this.", std::nullopt, {}},
      {"unclosed object", R"(here: {"title": "T", "tags": ["a")", std::nullopt, {}},
      {"first object invalid, valid one after",
       R"({"title": "T", "tags": ["a"}} then {"title": "Good", "tags": ["b"]})",
       std::nullopt,
       {}},
      {"duplicate key keeps the last", R"({"title": "one", "title": "two"})", "two", {}},
      {"empty object", "{}", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto label = parse_label_reply(c.reply);
    // If presence differs the case stops here; a case that expects no label skips the value
    // checks.
    ASSERT_EQ(label.has_value(), c.title.has_value());
    if (!label) continue;
    EXPECT_EQ(label->title, *c.title);
    EXPECT_EQ(label->tags, c.tags);
  }
}

TEST(ParseLabelReply, CleansTagsInOrder) {
  auto label = parse_label_reply(
      R"({"title": "T", "tags": ["Machine Learning", "AI", "ai", "r&d", "--", "x-ray", "big_data", )"
      R"("Information", "café"]})");
  ASSERT_TRUE(label);
  // "AI" duplicates "ai" once lower-cased. "r&d", "--" and "big_data" contain characters or forms
  // that are refused. "Information" is also dropped.
  EXPECT_EQ(label->tags, (std::vector<std::string>{"machine-learning", "ai", "x-ray", "café"}));
}

TEST(CleanLabelTag, KeepsLettersDigitsAndHyphensOnly) {
  struct Case {
    std::string in;
    std::optional<std::string> out;
  } cases[] = {
      {"  Cloud  Costs\t", "cloud--costs"},  // each blank becomes its own hyphen
      {"csv-file", "csv-file"},              // stop words compare the whole tag
      {"CSV", std::nullopt},
      {"DOCUMENT", std::nullopt},
      {"\u3000", std::nullopt},
      {"-", std::nullopt},
      {"a.b", std::nullopt},
      {"c++", std::nullopt},
      {"line\nbreak", std::nullopt},  // only U+0020 turns into a hyphen
      {"Ünïcode", "ünïcode"},
      {"Straße", "straße"},
      {"日本語", "日本語"},
      {"٣d", "٣d"},  // Arabic-Indic digit counts as a digit
      // Full lower-casing gives "i" and a combining dot, which is no letter.
      {"İstanbul", std::nullopt},
      {"ΟΔΟΣ", "οδος"},  // the sigma at the end takes its final form
      {"ΣΟΦΙΑ", "σοφια"},
      {"🙂", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(fenx::clean_label_tag(c.in), c.out);
  }
}

// The span runs from the first "{" to its match. A "}" before any "{" is ignored, and an object
// that never closes gives nullopt.
TEST(ExtractJsonObject, SpansFromFirstBraceToItsMatch) {
  EXPECT_EQ(fenx::extract_json_object("ab {\"k\": \"}\"} {\"z\": 1}"), "{\"k\": \"}\"}");
  EXPECT_EQ(fenx::extract_json_object("{{}}}"), "{{}}");
  EXPECT_EQ(fenx::extract_json_object("{\"a\": \"\\\\\"}x"), "{\"a\": \"\\\\\"}");
  EXPECT_EQ(fenx::extract_json_object("} {"), std::nullopt);
  EXPECT_EQ(fenx::extract_json_object(""), std::nullopt);
}

TEST(ParseLabelReply, BrokenBytesDoNotBreakCleaning) {
  // A truncated UTF-8 sequence in the title becomes the replacement character. A tag with an
  // invalid byte is dropped rather than failing the whole reply.
  auto label = parse_label_reply("{\"title\": \"caf\xc3\", \"tags\": [\"ok\", \"b\xff\"]}");
  ASSERT_TRUE(label);
  EXPECT_EQ(label->title, "caf\xef\xbf\xbd");
  EXPECT_EQ(label->tags, std::vector<std::string>{"ok"});
}

}  // namespace
