/*
 * Checks the two labeler system prompts as plain text. The image prompt is exactly the rule lines,
 * and the text prompt adds worked examples after those same lines. Four of the rule lines must
 * match between the two prompts. Each example reply must parse through parse_label_reply into a
 * label with a title and three tags.
 */
#include "stage_b/labeler/labeler_prompts.h"

#include <gtest/gtest.h>

#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "stage_b/labeler/label_reply.h"

namespace {

// Splits on line feeds, so a trailing line feed adds no empty last line and an empty text gives no
// lines at all.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Example {
  std::vector<std::string> item;
  std::string reply;
};

// The worked examples after the rules: an empty line, "Example item:", the
// item's lines, "Example reply:" and the reply.
std::vector<Example> examples_of(const std::vector<std::string>& lines, size_t first) {
  std::vector<Example> examples;
  size_t i = first;
  while (i < lines.size()) {
    EXPECT_EQ(lines[i], "");
    EXPECT_EQ(lines.at(i + 1), "Example item:");
    Example e;
    // Item lines run up to the "Example reply:" marker and the reply is the one line after it;
    // at() throws, and so fails the test, if the text ends before that line.
    for (i += 2; i < lines.size() && lines[i] != "Example reply:"; ++i) e.item.push_back(lines[i]);
    e.reply = lines.at(i + 1);
    examples.push_back(e);
    i += 2;
  }
  return examples;
}

// The image prompt is exactly this many lines, and the text prompt's first example starts at this
// index, right after its rules.
constexpr size_t kRuleLines = 9;

TEST(LabelerPrompts, ShareTheirFrameAndEndWithoutLineFeed) {
  const auto text = lines_of(fenx::text_system_prompt());
  const auto image = lines_of(fenx::image_system_prompt());
  ASSERT_EQ(image.size(), kRuleLines);
  ASSERT_GT(text.size(), kRuleLines);
  for (size_t i : {1u, 2u, 4u, 5u}) EXPECT_EQ(text[i], image[i]) << "line " << i + 1;
  EXPECT_NE(fenx::text_system_prompt().back(), '\n');
  EXPECT_NE(fenx::image_system_prompt().back(), '\n');
}

TEST(LabelerPrompts, ExampleRepliesSurviveTheirOwnTagCleaning) {
  const auto examples = examples_of(lines_of(fenx::text_system_prompt()), kRuleLines);
  ASSERT_EQ(examples.size(), 4u);
  for (const auto& e : examples) {
    SCOPED_TRACE(e.reply);
    auto label = fenx::parse_label_reply(e.reply);
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->title.empty());
    EXPECT_EQ(label->tags.size(), 3u);
  }
}

TEST(LabelerPrompts, FirstTwoExamplesHaveTheDescribedForm) {
  const auto examples = examples_of(lines_of(fenx::text_system_prompt()), kRuleLines);
  ASSERT_GE(examples.size(), 2u);
  const auto& key = examples[0].item;
  ASSERT_EQ(key.size(), 2u);
  EXPECT_TRUE(std::regex_match(key[0], std::regex("AWS_ACCESS_KEY_ID=AKIA[A-Z0-9]{16}")));
  EXPECT_NE(key[0].find("EXAMPLE"), std::string::npos) << "the key must be plainly a sample";
  EXPECT_EQ(key[1], "AWS_REGION=us-west-2");
  const auto& chat = examples[1].item;
  ASSERT_EQ(chat.size(), 2u);
  EXPECT_TRUE(std::regex_match(chat[0], std::regex("[A-Z][a-z]+: .*login bug.*\\?")));
  EXPECT_EQ(chat[1].rfind("Me: ", 0), 0u);
  EXPECT_NE(chat[1].find("branch"), std::string::npos);
}

}  // namespace
