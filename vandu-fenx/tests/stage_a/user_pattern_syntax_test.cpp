#include "stage_a/user_pattern_syntax.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(UserPatternSyntax, RuleLanguageIsAccepted) {
  const char* accepted[] = {
      "",
      "(?i)\\bacme\\b",
      "\\b[A-Z]{2,10}-\\d{1,6}\\b",
      "(?i)contractor|drywall|permit\\s+#",
      "(?is:a.b)|(?-i)c",
      "(?<year>\\d{4})-(?P<month>\\d\\d)",
      "[[:alpha:]\\]\\-\\d\\p{Greek}][^]x]",
      "\\p{L}+\\PN\\x41\\x{1F600}\\.\\\\\\/",
      "a{2}b{3,}c{4,5}?d*?e+?f??",
      "x{a}{,3}",  // not repetitions: literals
      "^\\Astart|end\\z$",
      "(?U)a+",
      "é+\\é",
  };
  for (const char* pattern : accepted) {
    EXPECT_TRUE(fenx::check_user_pattern_syntax(pattern).ok())
        << pattern << ": " << fenx::check_user_pattern_syntax(pattern).error();
  }
}

TEST(UserPatternSyntax, EngineExtensionsAreRefused) {
  struct Case {
    const char* pattern;
    const char* message;
  } cases[] = {
      {"a(?=b)", "look-ahead is not supported (at offset 1)"},
      {"(?!b)", "look-ahead is not supported (at offset 0)"},
      {"(?<=a)b", "look-behind is not supported (at offset 0)"},
      {"(?<!a)b", "look-behind is not supported (at offset 0)"},
      {"(a)\\1", "a back-reference is not supported (at offset 3)"},
      {"(?<n>a)\\k<n>", "a back-reference is not supported (at offset 7)"},
      {"(a)\\g{1}", "a back-reference is not supported (at offset 3)"},
      {"(?P<n>a)(?P=n)", "a back-reference is not supported (at offset 8)"},
      {"\\0", "an octal escape is not supported (at offset 0)"},
      {"(a|(?R))", "a recursive call is not supported (at offset 3)"},
      {"(a)(?1)", "a recursive call is not supported (at offset 3)"},
      {"(?>a+)b", "an atomic group is not supported (at offset 0)"},
      {"a++b", "a possessive quantifier is not supported (at offset 1)"},
      {"a{2,3}+", "a possessive quantifier is not supported (at offset 1)"},
      {"(?(1)a|b)", "a conditional group is not supported (at offset 0)"},
      {"(?C1)a", "a callout is not supported (at offset 0)"},
      {"(*LIMIT_MATCH=1)a", "a (*...) verb or option is not supported (at offset 0)"},
      {"a(*SKIP)b", "a (*...) verb or option is not supported (at offset 1)"},
      {"(?|a)", "a branch-reset group is not supported (at offset 0)"},
      {"(?#note)a", "a comment group is not supported (at offset 0)"},
      {"(?x) a", "the inline flag x is not supported (at offset 0)"},
      {"(?'n'a)", "the group syntax (?' is not supported (at offset 0)"},
      {"a\\Kb", "the escape \\K is not supported (at offset 1)"},
      {"\\Qa(?=\\E", "the escape \\Q is not supported (at offset 0)"},
      {"\\G", "the escape \\G is not supported (at offset 0)"},
      {"\\C", "the escape \\C is not supported (at offset 0)"},
      {"\\R", "the escape \\R is not supported (at offset 0)"},
      {"[\\b]", "the escape \\b is not supported (at offset 1)"},
      {"[\\Q]]", "the escape \\Q is not supported (at offset 1)"},
  };
  for (const auto& c : cases) {
    auto status = fenx::check_user_pattern_syntax(c.pattern);
    ASSERT_FALSE(status.ok()) << c.pattern;
    EXPECT_EQ(status.error(), c.message) << c.pattern;
  }
}

TEST(UserPatternSyntax, LookAroundInsideAClassIsALiteral) {
  EXPECT_TRUE(fenx::check_user_pattern_syntax("[(?=]").ok());
  EXPECT_TRUE(fenx::check_user_pattern_syntax("\\(?=").ok());
}

std::string nested_groups(size_t levels) { return std::string(levels, '(') + "a" + std::string(levels, ')'); }

TEST(UserPatternSyntax, NestingCountsGroupsRepetitionsAndClasses) {
  EXPECT_TRUE(fenx::check_user_pattern_syntax(nested_groups(250)).ok());
  auto deep = fenx::check_user_pattern_syntax(nested_groups(251));
  ASSERT_FALSE(deep.ok());
  EXPECT_EQ(deep.error(), "pattern nests more than 250 levels deep");
  // 249 groups around a repeated class: 249 + 1 + 1 = 251.
  EXPECT_FALSE(fenx::check_user_pattern_syntax(std::string(249, '(') + "[a]+" + std::string(249, ')')).ok());
  EXPECT_TRUE(fenx::check_user_pattern_syntax(std::string(248, '(') + "[a]+" + std::string(248, ')')).ok());
  // Siblings do not add up: only depth counts.
  std::string wide;
  for (int i = 0; i < 300; ++i) wide += "(a)";
  EXPECT_TRUE(fenx::check_user_pattern_syntax(wide).ok());
}

}  // namespace
