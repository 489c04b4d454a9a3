// Tags as people type them: one rule for every command ("#Work" is the tag
// Work), and tags holding characters that JSON escapes (" and \) found and
// removed by their decoded text.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault/tag_input.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kUidQuote = "0190f3c2-aaaa-7000-8000-000000000001";
constexpr const char* kUidPlain = "0190f3c2-bbbb-7000-8000-000000000002";

TEST(NormalizeTag, DropsOnlyTheLeadingMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"#Work", "Work"}, {"##ops", "ops"}, {"a#b", "a#b"},      {"#", ""},
      {"+x", "+x"},      {" #x", " #x"},   {"#\"q\"", "\"q\""}, {"", ""},
  };
  for (const auto& [typed, tag] : cases) EXPECT_EQ(normalize_tag(typed), tag) << typed;
  EXPECT_EQ(normalize_tags({"#a", "a", "##", "b", "#b"}), (std::vector<std::string>{"a", "b"}));
}

class TagInputCli : public ::testing::Test {
 protected:
  TagInputCli() : vault_(run_.app_dir()) {}
  std::string user_tags_of_only_item() { return vault_.rows("SELECT user_tags FROM vandus").at(0).at(0); }
  VanduRun run_;
  VaultFixture vault_;
};

// Every way of giving tags stores the tag without its "#", so the words that
// remove a tag ("-#Work", "tag-rm '#Work'") always reach it.
TEST_F(TagInputCli, EveryCommandStoresTheTagWithoutItsMark) {
  const struct {
    std::vector<std::string> args;
    std::string stdin_text;
  } adds[] = {
      {{"add", "--tag", "#Work", "--tag", "Work", "text"}, ""},
      {{"import", "-"}, "{\"content\":\"c\",\"tags\":[\"#Work\",\"##Work\"]}\n"},
  };
  for (const auto& add : adds) {
    ASSERT_EQ(run_(add.args, add.stdin_text).status, 0) << add.args[0];
    EXPECT_EQ(user_tags_of_only_item(), R"(["Work"])") << add.args[0];
    const std::string uid = *vault_.text("SELECT uid FROM vandus");
    ASSERT_EQ(run_({"tag", uid, "--", "-#Work"}).status, 0);
    EXPECT_EQ(user_tags_of_only_item(), "[]") << add.args[0];
    vault_.exec("DELETE FROM vandus");
  }
  ASSERT_EQ(run_({"add", "text"}).status, 0);
  const std::string uid = *vault_.text("SELECT uid FROM vandus");
  ASSERT_EQ(run_({"edit", uid, "--set-tags", "#a, ##b ,c"}).status, 0);
  EXPECT_EQ(user_tags_of_only_item(), R"(["a","b","c"])");
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto removed = run_({"tag-rm", "#b"});
  EXPECT_EQ(removed.out, "removed #b from 1 vandu(s)\n");
  EXPECT_EQ(user_tags_of_only_item(), R"(["a","c"])");
}

TEST_F(TagInputCli, TagsWithQuotesAndBackslashesAreFoundAndRemoved) {
  // The stored JSON escapes both characters: ["say\"hi\"","c:\\tmp"].
  vault_.insert({.uid = kUidQuote,
                 .user_tags = std::string(R"(["say\"hi\"","c:\\tmp"])"),
                 .content = std::string("quoted")});
  vault_.insert(
      {.uid = kUidPlain, .user_tags = std::string(R"(["sayhi"])"), .content = std::string("plain")});
  const std::pair<std::string, std::vector<std::string>> searches[] = {
      {"say\"hi\"", {kUidQuote}},
      {"\"hi\"", {kUidQuote}},
      {"c:\\tmp", {kUidQuote}},
      {"C:\\TMP", {kUidQuote}},
      {"\\", {kUidQuote}},
      {"hi", {kUidQuote, kUidPlain}},
      // Tags are matched one by one, not across the list's JSON text.
      {"hi\",\"c", {}},
  };
  for (const auto& [tag, expected] : searches) {
    const auto found = run_({"-q", "search", "--sort", "oldest", "--tag", tag});
    ASSERT_EQ(found.status, 0) << found.err;
    std::string lines;
    for (const std::string& uid : expected) lines += uid + "\n";
    EXPECT_EQ(found.out, lines) << tag;
  }
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto quote = run_({"tag-rm", "say\"hi\""});
  EXPECT_EQ(quote.out, "removed #say\"hi\" from 1 vandu(s)\n");
  const auto backslash = run_({"tag-rm", "c:\\tmp"});
  EXPECT_EQ(backslash.out, "removed #c:\\tmp from 1 vandu(s)\n");
  EXPECT_EQ(vault_.rows("SELECT uid, user_tags FROM vandus ORDER BY uid"),
            (Rows{{kUidQuote, "[]"}, {kUidPlain, R"(["sayhi"])"}}));
}

}  // namespace
}  // namespace vandu
