/*
 * Checks the JSON layouts that format_label gives a label result, and the message that
 * write_error_text builds from a path and an errno value.
 */
#include "bin/label_output.h"

#include <gtest/gtest.h>

#include "bin/write_error_text.h"

namespace {

using fenx::format_label;
using fenx::LabelReply;

// The pretty layout indents by two spaces and puts tags before title. The compact layout is one
// line with no spaces. A missing label prints as null. The raw field appears whenever raw is
// given, even when it is empty, with its quotes and newline escaped.
TEST(FormatLabel, PrettyAndCompactLayouts) {
  const LabelReply label{"AWS key", {"aws", "credentials"}};
  struct Case {
    bool compact;
    std::optional<LabelReply> label;
    std::optional<std::string> raw;
    std::string expected;
  } cases[] = {
      {false, label, std::nullopt,
       "{\n  \"item\": \"--text\",\n  \"label\": {\n    \"tags\": [\n      \"aws\",\n      \"credentials\"\n"
       "    ],\n    \"title\": \"AWS key\"\n  }\n}\n"},
      {true, label, std::nullopt,
       "{\"item\":\"--text\",\"label\":{\"tags\":[\"aws\",\"credentials\"],\"title\":\"AWS key\"}}\n"},
      {true, std::nullopt, std::nullopt, "{\"item\":\"--text\",\"label\":null}\n"},
      {true, std::nullopt, "no \"json\"\n",
       "{\"item\":\"--text\",\"label\":null,\"raw\":\"no \\\"json\\\"\\n\"}\n"},
      {true, LabelReply{"", {}}, "",
       "{\"item\":\"--text\",\"label\":{\"tags\":[],\"title\":\"\"},\"raw\":\"\"}\n"},
  };
  // Arguments are compact, item name, optional label and optional raw completion; each row must
  // match exactly, down to the final newline.
  for (const auto& c : cases) EXPECT_EQ(format_label(c.compact, "--text", c.label, c.raw), c.expected);
}

// The message is "write <path>: " followed by the system text for the errno and its number in the
// "(os error N)" form.
TEST(WriteErrorText, NamesThePathAndTheCause) {
  EXPECT_EQ(fenx::write_error_text("/no/such/dir/bank.json", ENOENT),
            "write /no/such/dir/bank.json: No such file or directory (os error 2)");
}

}  // namespace
