#include "stage_a/user_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using testsupport::TempDir;

struct Loaded {
  std::vector<fenx::UserRule> rules;
  std::vector<std::string> warnings;
};

Loaded load_file(const std::string& content) {
  TempDir dir;
  dir.write("user-rules.json", content);
  auto loaded = fenx::load_user_rules(dir.path(), fenx::builtin_taxonomy());
  return {std::move(loaded.rules), std::move(loaded.warnings)};
}

std::vector<std::string> names_of(const std::vector<fenx::UserRule>& rules) {
  std::vector<std::string> names;
  for (const auto& rule : rules) names.push_back(rule.name);
  return names;
}

fenx::SearchOutcome outcome(bool matches) {
  return matches ? fenx::SearchOutcome::match : fenx::SearchOutcome::no_match;
}

TEST(UserRulesPath, JoinsTheModelsFolder) {
  EXPECT_EQ(fenx::user_rules_path("/m/models"), std::filesystem::path("/m/models/user-rules.json"));
}

TEST(LoadUserRules, QuietWhenThereIsNothingToRead) {
  TempDir dir;
  auto none = fenx::load_user_rules(dir.path(), fenx::builtin_taxonomy());
  EXPECT_TRUE(none.rules.empty());
  EXPECT_TRUE(none.warnings.empty());

  for (const char* content : {"{}", "{\"rules\": []}", "\xFF\xFE{}"}) {
    auto loaded = load_file(content);
    EXPECT_TRUE(loaded.rules.empty()) << content;
    EXPECT_TRUE(loaded.warnings.empty()) << content;
  }

  TempDir folder;
  std::filesystem::create_directory(folder.path() / "user-rules.json");
  auto from_folder = fenx::load_user_rules(folder.path(), fenx::builtin_taxonomy());
  EXPECT_TRUE(from_folder.rules.empty());
  EXPECT_TRUE(from_folder.warnings.empty());
}

TEST(LoadUserRules, ABrokenFileCostsAllItsRulesWithOneWarning) {
  struct Case {
    const char* content;
    const char* warning;
  } cases[] = {
      {"not json", "user-rules.json ignored: expected ident at line 1 column 2"},
      {"[1]", "user-rules.json ignored: invalid type: integer `1`, expected a sequence at line 1 column 2"},
      {"{\"rules\": [{\"name\": \"a\", \"match\": \"x\", \"tags\": [\"t\"], \"confidence\": null}]}",
       "user-rules.json ignored: invalid type: null, expected f32 at line 1 column 72"},
      {"{\"rules\": [{\"match\": \"x\"}]}",
       "user-rules.json ignored: missing field `name` at line 1 column 25"},
      {"{\"rules\": [[\"a\"]]}",
       "user-rules.json ignored: invalid length 1, expected struct RawRule with 5 elements at line 1 column "
       "16"},
      {"{\"rules\": [], \"rules\": []}",
       "user-rules.json ignored: duplicate field `rules` at line 1 column 21"},
      {"\"text\"",
       "user-rules.json ignored: invalid type: string \"text\", expected struct RuleFile at line 1 column 6"},
  };
  for (const auto& c : cases) {
    auto loaded = load_file(c.content);
    EXPECT_TRUE(loaded.rules.empty()) << c.content;
    EXPECT_EQ(loaded.warnings, std::vector<std::string>{c.warning}) << c.content;
  }
}

TEST(LoadUserRules, BadRulesAreSkippedWithTheirWarningsInOrder) {
  std::string pattern_1024(1024, 'a');
  std::string pattern_1025 = "(" + std::string(1024, 'a');  // would not compile either
  std::string content = R"J({"rules": [
    {"name": "no-tags", "match": "x"},
    {"name": "bad-cat", "match": "x", "category": "nope"},
    {"name": "case-cat", "match": "x", "category": "Receipt", "tags": ["x"]},
    {"name": "long-ok", "match": "LONG_OK", "tags": ["t"]},
    {"name": "too-long", "match": "TOO_LONG", "tags": ["t"]},
    {"name": "open", "match": "(", "tags": ["t"]},
    {"name": "ahead", "match": "a(?=b)", "tags": ["t"]},
    {"name": "atomic", "match": "(?>a+)b", "tags": ["t"]},
    {"name": "null-cat", "match": "x", "category": null, "tags": ["t"]},
    ["as-array", "y", ["Arr"], "receipt", 0.5]
  ]})J";
  content.replace(content.find("LONG_OK"), 7, pattern_1024);
  content.replace(content.find("TOO_LONG"), 8, pattern_1025);
  auto loaded = load_file(content);
  EXPECT_EQ(names_of(loaded.rules),
            (std::vector<std::string>{"case-cat", "long-ok", "null-cat", "as-array"}));
  ASSERT_EQ(loaded.warnings.size(), 8u);
  EXPECT_EQ(loaded.warnings[0], "user rule 'no-tags' ignored: no tags or category");
  EXPECT_EQ(loaded.warnings[1], "user rule 'bad-cat': unknown category 'nope' dropped (tags kept)");
  EXPECT_EQ(loaded.warnings[2], "user rule 'bad-cat' ignored: no tags or category");
  EXPECT_EQ(loaded.warnings[3], "user rule 'case-cat': unknown category 'Receipt' dropped (tags kept)");
  EXPECT_EQ(loaded.warnings[4], "user rule 'too-long' ignored: pattern too long");
  EXPECT_EQ(loaded.warnings[5].rfind("user rule 'open' ignored: missing closing parenthesis", 0), 0u)
      << loaded.warnings[5];
  EXPECT_EQ(loaded.warnings[6].rfind("user rule 'ahead' ignored: look-", 0), 0u) << loaded.warnings[6];
  EXPECT_EQ(loaded.warnings[7], "user rule 'atomic' ignored: an atomic group is not supported (at offset 0)");

  const auto& case_cat = loaded.rules[0];
  EXPECT_FALSE(case_cat.category.has_value());
  EXPECT_EQ(case_cat.tags, std::vector<std::string>{"x"});
  EXPECT_EQ(loaded.rules[2].category, std::nullopt);
  const auto& as_array = loaded.rules[3];
  EXPECT_EQ(as_array.category, std::optional<std::string>("receipt"));
  EXPECT_EQ(as_array.tags, std::vector<std::string>{"arr"});
  EXPECT_EQ(as_array.confidence, 0.5f);
}

TEST(LoadUserRules, TagsAreSluggedAndConfidenceClamped) {
  auto loaded = load_file(R"({"rules": [
    {"name": "slugs", "match": "x", "tags": ["Two Words", "!!!", "Work", "work"]},
    {"name": "high", "match": "x", "category": "receipt", "confidence": 1.5},
    {"name": "low", "match": "x", "category": "receipt", "confidence": -1},
    {"name": "default", "match": "x", "category": "receipt"},
    {"name": "tags-only-high", "match": "x", "tags": ["t"], "confidence": 7}
  ]})");
  ASSERT_EQ(loaded.rules.size(), 5u);
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(loaded.rules[0].tags, (std::vector<std::string>{"two-words", "work", "work"}));
  EXPECT_EQ(loaded.rules[1].confidence, 0.94f);
  EXPECT_EQ(loaded.rules[2].confidence, 0.0f);
  EXPECT_EQ(loaded.rules[3].confidence, 0.8f);
  EXPECT_EQ(loaded.rules[4].confidence, 0.94f);
  EXPECT_TRUE(loaded.rules[1].tags.empty());
}

TEST(LoadUserRules, NestingLimitRefusesTheDeeperPattern) {
  auto nested = [](size_t levels) { return std::string(levels, '(') + "a" + std::string(levels, ')'); };
  std::string content = R"J({"rules": [
    {"name": "deep-ok", "match": "DEEP_OK", "tags": ["t"]},
    {"name": "too-deep", "match": "TOO_DEEP", "tags": ["t"]}
  ]})J";
  content.replace(content.find("DEEP_OK"), 7, nested(250));
  content.replace(content.find("TOO_DEEP"), 8, nested(251));
  auto loaded = load_file(content);
  EXPECT_EQ(names_of(loaded.rules), std::vector<std::string>{"deep-ok"});
  ASSERT_EQ(loaded.warnings.size(), 1u);
  EXPECT_EQ(loaded.warnings[0].rfind("user rule 'too-deep' ignored: ", 0), 0u);
  EXPECT_EQ(loaded.rules[0].pattern.search("xa"), fenx::SearchOutcome::match);
}

TEST(ApplyUserRules, TagsOnceInFirstSeenOrderAndOneSignalPerCategoryRule) {
  auto loaded = load_file(R"({"rules": [
    {"name": "work-acme", "match": "(?i)\\bacme\\b", "tags": ["work"]},
    {"name": "jira", "match": "\\b[A-Z]{2,10}-\\d{1,6}\\b", "tags": ["jira", "work"]},
    {"name": "Receipt Rule", "match": "total", "category": "receipt", "confidence": 0.9},
    {"name": "Receipt Rule", "match": "paid", "category": "receipt", "confidence": 0.5},
    {"name": "dup", "match": "zzz", "tags": ["Work", "work"]}
  ]})");
  ASSERT_EQ(loaded.rules.size(), 5u);

  auto hits = fenx::apply_user_rules(loaded.rules, "ACME ticket ABC-123, total paid");
  EXPECT_EQ(hits.tags, (std::vector<std::string>{"work", "jira"}));
  ASSERT_EQ(hits.signals.size(), 2u);
  EXPECT_EQ(hits.signals[0].category, "receipt");
  EXPECT_EQ(hits.signals[0].score, 0.9f);
  EXPECT_EQ(hits.signals[0].stage, fenx::Stage::a_text);
  EXPECT_EQ(hits.signals[0].note, "user-rule:Receipt Rule");
  EXPECT_EQ(hits.signals[1].note, "user-rule:Receipt Rule");
  EXPECT_EQ(hits.signals[1].score, 0.5f);

  EXPECT_EQ(fenx::apply_user_rules(loaded.rules, "zzz").tags, std::vector<std::string>{"work"});
  auto nothing = fenx::apply_user_rules(loaded.rules, "acmex");
  EXPECT_TRUE(nothing.tags.empty());
  EXPECT_TRUE(nothing.signals.empty());
}

TEST(ApplyUserRules, EmptyPatternMatchesEveryText) {
  auto loaded = load_file(R"({"rules": [{"name": "all", "match": "", "tags": ["everything"]}]})");
  ASSERT_EQ(loaded.rules.size(), 1u);
  EXPECT_EQ(fenx::apply_user_rules(loaded.rules, "").tags, std::vector<std::string>{"everything"});
  EXPECT_EQ(fenx::apply_user_rules(loaded.rules, "x\n").tags, std::vector<std::string>{"everything"});
}

TEST(ApplyUserRules, ARuleThatCannotDecideIsReportedByName) {
  auto loaded = load_file(R"({"rules": [
    {"name": "slow", "match": "(a+)+c\\b", "tags": ["slow"]},
    {"name": "euro", "match": "(\\d+[ ,.]?)+ ?EUR", "tags": ["euro"]}
  ]})");
  ASSERT_EQ(loaded.rules.size(), 2u);
  const std::string text = "é " + std::string(40, 'a') + "b ac, then pay 12 EUR";
  auto hits = fenx::apply_user_rules(loaded.rules, text);
  EXPECT_EQ(hits.tags, std::vector<std::string>{"euro"});
  ASSERT_EQ(hits.warnings.size(), 1u);
  EXPECT_EQ(hits.warnings[0],
            "user rule 'slow': search gave up on this text (backtracking budget exhausted); the rule was "
            "not applied");
  EXPECT_TRUE(fenx::apply_user_rules(loaded.rules, "pay 12 EUR").warnings.empty());
}

TEST(UserPattern, KeepsTheDefaultSemanticsOfAnUnanchoredSearch) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matches;
  } cases[] = {
      {"^b", "a\nb", false},     // ^ is the start of the text
      {"(?m)^b", "a\nb", true},  // unless (?m)
      {"a$", "a\n", false},      // $ only at the very end
      {"a.b", "a\nb", false},    // . stops at a line feed
      {"(?s)a.b", "a\nb", true},
      {"(?i)straße", "STRASSE", false},
      {"(?i)émile", "ÉMILE", true},
      {"\\d+", "٣", true},  // Unicode digits
      {"\\bword\\b", "a word.", true},
      {"(?i)a|b", "B", true},    // the flag covers every branch
      {"x", "\xFF\xFEx", true},  // bytes that are not UTF-8 do not hide the rest
      {"\\Aa", "ba", false},
  };
  for (const auto& c : cases) {
    auto pattern = fenx::UserPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern->search(c.text), outcome(c.matches)) << c.pattern << " on " << c.text;
    EXPECT_EQ(pattern->text(), c.pattern);
  }
}

TEST(UserPattern, PatternsThatBacktrackBadlyAreStillDecidedExactly) {
  // Each of these backtracks exponentially on a failing run in a
  // backtracking engine; the linear-time engine decides them all.
  std::string run(200000, 'a');
  const std::string twenty_a(20, 'a');
  struct Case {
    const char* pattern;
    std::string text;
    bool matches;
  } cases[] = {
      {"(a+)+$", run + "!", false},
      {"(a+)+$", run, true},
      {"(?:a|a){1,16}b", std::string(20000, 'a') + "!b", false},
      {"(?:a|a){1,16}b", "aab", true},
      {"(a+)+c", twenty_a + "b ac", true},
      {"(a+)+c", twenty_a + "b a", false},
      {"(\\d+[ ,.]?)+ ?EUR", "Ref 1234 5678 9012 3456 7890 1234 USD; then pay 12 EUR", true},
      {"(\\d+[ ,.]?)+ ?EUR", "Ref 1234 5678 9012 3456 7890 1234 USD; then pay 12 USD", false},
      // Non-ASCII texts go to the Unicode form of the linear engine.
      {"(a+)+c", "Größe: " + twenty_a + "b ac", true},
      {"(\\w+\\s?)+€", "Ссылка " + run.substr(0, 40) + " €", true},
  };
  for (const auto& c : cases) {
    auto pattern = fenx::UserPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern->search(c.text), outcome(c.matches)) << c.pattern << " on " << c.text.substr(0, 60);
  }
}

TEST(UserPattern, OnlyTheBudgetedSearchMayGiveUpAndSaysSo) {
  // \b in a non-ASCII text and an end anchor before a final line feed have
  // no linear-time path; the backtracking search runs out of its budget.
  const std::string run(40, 'a');
  struct Case {
    const char* pattern;
    std::string text;
  } cases[] = {
      {"(a+)+c\\b", "é " + run + "b ac"},
      {"(a+)+$", run + "!\n"},
  };
  for (const auto& c : cases) {
    auto pattern = fenx::UserPattern::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern << ": " << pattern.error();
    EXPECT_EQ(pattern->search(c.text), fenx::SearchOutcome::gave_up) << c.pattern;
  }
}

TEST(UserPattern, RealisticRulesStillMatchFarIntoALargeText) {
  std::string text;
  while (text.size() < 4'000'000) text += "The QUICK brown fox jumps over 12 lazy dogs; ";
  for (const std::string& tail : {std::string(), std::string("é")}) {
    auto jira = fenx::UserPattern::compile("\\b[A-Z]{2,10}-\\d{1,6}\\b");
    ASSERT_TRUE(jira.ok());
    EXPECT_EQ(jira->search(text + tail), fenx::SearchOutcome::no_match);
    EXPECT_EQ(jira->search(text + tail + "see ABC-123"), fenx::SearchOutcome::match);
  }
}

TEST(UserRulesSample, IsTheDocumentedFileByteForByte) {
  std::string expected =
      "{\n"
      "  \"_doc\": \"fenx user tagging rules. Each rule: name, match (PCRE2 regex, applied to any text the "
      "pipeline sees - strings, document text, OCR output), tags (added to vandu_tags, normalized to "
      "lowercase "
      "single FTS tokens), optional category (taxonomy id to vote for) and confidence (0..0.94). Edit and "
      "re-run; rules reload per invocation.\",\n"
      "  \"rules\": [\n"
      "    { \"name\": \"work-acme\", \"match\": \"(?i)\\\\bacme\\\\b\", \"tags\": [\"work\"] },\n"
      "    { \"name\": \"jira-ticket\", \"match\": \"\\\\b[A-Z]{2,10}-\\\\d{1,6}\\\\b\", \"tags\": "
      "[\"jira\", "
      "\"work\"] },\n"
      "    { \"name\": \"home-renovation\", \"match\": \"(?i)contractor|drywall|permit\\\\s+#\", \"tags\": "
      "[\"renovation\"] }\n"
      "  ]\n"
      "}\n";
  EXPECT_EQ(fenx::user_rules_sample(), expected);
}

TEST(UserRulesSample, LoadsAsThreeWorkingRules) {
  auto loaded = load_file(std::string(fenx::user_rules_sample()));
  EXPECT_TRUE(loaded.warnings.empty());
  EXPECT_EQ(names_of(loaded.rules),
            (std::vector<std::string>{"work-acme", "jira-ticket", "home-renovation"}));
  auto hits = fenx::apply_user_rules(loaded.rules, "Acme: PROJ-42 needs a permit  #7");
  EXPECT_EQ(hits.tags, (std::vector<std::string>{"work", "jira", "renovation"}));
  EXPECT_TRUE(hits.signals.empty());
}

}  // namespace
