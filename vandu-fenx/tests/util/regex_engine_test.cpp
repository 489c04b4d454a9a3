/*
 * Tests the regex wrapper through its public calls: compiling with default or user options,
 * matching, spans and groups, non-overlapping iteration, limits on runaway searches, and one
 * compiled pattern shared by many threads. Two helpers turn a pattern into a Regex, failing the
 * test on a compile error, and turn find_all results into plain spans for comparison. Offsets
 * everywhere are byte offsets into UTF-8 text.
 */
#include "util/regex_engine.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using fenx::Regex;
using fenx::RegexOptions;
using fenx::Span;

Regex compiled(const std::string& pattern, const RegexOptions& options = {}) {
  auto regex = Regex::compile(pattern, options);
  // The error text is read only when compiling failed.
  EXPECT_TRUE(regex.ok()) << pattern << ": " << (regex.ok() ? "" : regex.error());
  // Moves the compiled Regex out of the result.
  return std::move(regex).value();
}

std::vector<Span> spans(const Regex& regex, std::string_view text) {
  std::vector<Span> out;
  for (const auto& m : regex.find_all(text)) out.push_back(m.span());
  return out;
}

// A subject is all ASCII unless some byte has its high bit set, wherever
// that byte stands among the bytes read together and whatever the length.
TEST(RegexEngine, SubjectIsAsciiUnlessAByteIsAboveAscii) {
  // Each length from 0 to 200 puts a single odd byte at every position, so positions inside and at
  // the ends of any block read together are all covered.
  for (size_t length = 0; length <= 200; ++length) {
    std::string text(length, 'a');
    ASSERT_TRUE(fenx::RegexSubject::of(text).ascii()) << length;
    for (size_t at = 0; at < length; ++at) {
      for (char high : {'\x80', '\xff'}) {
        text[at] = high;
        ASSERT_FALSE(fenx::RegexSubject::of(text).ascii()) << length << " " << at;
      }
      // Byte 0x7F is the highest value without the high bit, so it must still count as ASCII.
      text[at] = '\x7f';
      ASSERT_TRUE(fenx::RegexSubject::of(text).ascii()) << length << " " << at;
      // Restoring the byte keeps exactly one position changed per round.
      text[at] = 'a';
    }
  }
}

TEST(RegexEngine, MatchingSemantics) {
  struct Case {
    const char* pattern;
    std::string text;
    bool matches;
  };
  const Case cases[] = {
      // Unicode-aware shorthand classes and word boundary.
      {R"(^\d$)", "\u0663", true},      // ARABIC-INDIC DIGIT THREE
      {R"(^[0-9]$)", "\u0663", false},  // explicit ranges stay ASCII
      {R"(^\w+$)", "caf\u00e9", true},
      {"\\bcaf\u00e9\\b", "un caf\u00e9 noir", true},
      {R"(^\s$)", "\u3000", true},
      {"(?i)^stra\u00dfe$", "STRA\u00dfE", true},
      {"(?i)^\u00e9t\u00e9$", "\u00c9T\u00c9", true},
      // `$` without (?m) only at the very end; a carriage return is ordinary.
      {R"(^abc$)", "abc\n", false},
      {R"((?m)^b$)", "a\nb\nc", true},
      {R"((?m)^a$)", "a\r\nb", false},
      {R"(a.c)", "a\nc", false},
      {R"((?s)a.c)", "a\nc", true},
      // Flags at the start of a later branch.
      {R"(^x|(?i)^ABC)", "abc", true},
  };
  for (const Case& c : cases) {
    // Each pattern is compiled with default options.
    EXPECT_EQ(compiled(c.pattern).is_match(c.text), c.matches) << c.pattern << " on " << c.text;
  }
}

TEST(RegexEngine, SpansAreByteOffsetsAndLeftmostFirst) {
  // A two-byte and a three-byte character plus a space put the first x at byte 6. Counting scalars
  // would give 3.
  auto m = compiled("x+").find("\u00e9\u20ac xx");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->span(), (Span{6, 8}));

  // Leftmost-first takes the first alternative that matches, not the longest match.
  EXPECT_EQ(compiled("a|ab").find("ab")->span(), (Span{0, 1}));
  // The lazy repeat stops at the first b (end 3) and the greedy one at the last (end 5).
  EXPECT_EQ(compiled("a.*?b").find("aXbYb")->span(), (Span{0, 3}));
  EXPECT_EQ(compiled("a.*b").find("aXbYb")->span(), (Span{0, 5}));

  auto groups = compiled(R"((\d+)-(x)?(\d+))").find("tel 12-34");
  ASSERT_TRUE(groups);
  EXPECT_EQ(groups->group(1), (Span{4, 6}));
  // The optional group took no part in the match, so it has no span.
  EXPECT_FALSE(groups->group(2).has_value());
  EXPECT_EQ(groups->group(3), (Span{7, 9}));
  // Group 4 does not exist in the pattern and also yields no value rather than failing.
  EXPECT_FALSE(groups->group(4).has_value());
}

TEST(RegexEngine, IterationIsNonOverlappingAndSkipsEmptyMatchAtPreviousEnd) {
  // Matches are 0 to 2 and 2 to 4, and the last single a is left over.
  EXPECT_EQ(compiled("aa").count("aaaaa"), 2u);
  // After the match ending at 4, an empty match at 4 would sit at the previous end and is skipped.
  EXPECT_EQ(spans(compiled("a*"), "baaa"), (std::vector<Span>{{0, 0}, {1, 4}}));
  // Empty matches step over the whole two-byte character, so byte 1 inside it is never reported.
  EXPECT_EQ(spans(compiled(""), "\u00e9"), (std::vector<Span>{{0, 0}, {2, 2}}));
  // Three of the four lines start with x.
  EXPECT_EQ(compiled("(?m)^x").count("x\nx\ny\nx"), 3u);
  // Searching from an offset still sees the character before it.
  EXPECT_FALSE(compiled(R"(\bb)").find("ab", 1).has_value());
}

TEST(RegexEngine, InvalidUtf8SubjectsDoNotFailTheSearch) {
  // Two invalid bytes and a space put abc at byte 3, and a cut-short lead byte ends the text.
  const std::string text = std::string("\xff\xfe ") + "abc" + "\xc3";
  auto m = compiled("abc").find(text);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->start(), 3u);
  // Only abc forms a word run, so the invalid bytes do not make the count fail.
  EXPECT_EQ(compiled(R"(\w+)").count(text), 1u);
}

TEST(RegexEngine, CatastrophicBacktrackingIsCutOffAsNoMatch) {
  // Exponential on a backtracking engine without limits.
  std::string text(40, 'a');
  text += 'b';
  // Forty a's followed by b make no match, and the search is expected to stop and report no match.
  EXPECT_FALSE(compiled("(a+)+$").is_match(text));
  EXPECT_FALSE(compiled("(a|aa)*c").is_match(text));
}

TEST(RegexEngine, CompileErrorsCarryTheEngineMessageAndOffset) {
  auto bad = Regex::compile("(");
  ASSERT_FALSE(bad.ok());
  EXPECT_NE(bad.error().find("missing closing parenthesis"), std::string::npos) << bad.error();
  // The pattern has length 1 and the error is reported at its end.
  EXPECT_NE(bad.error().find("at offset 1"), std::string::npos) << bad.error();
}

TEST(RegexEngine, UserPatternRestrictions) {
  // The first argument is the compile size limit (10 × 1024 × 1024) and the second the nesting
  // depth limit, as the later limit tests show.
  const RegexOptions user = RegexOptions::user_pattern(10'485'760, 250);
  // Lookaround, backreferences, recursion and subroutine calls, verbs, conditionals and callouts,
  // each in several spellings.
  const char* refused[] = {
      "(?=a)b",        "a(?!b)",       "(?<=a)b", "(?<!a)b", "(a)\\1",       "(?P<n>a)(?P=n)",
      "(?<n>a)\\k<n>", "(a)\\g1",      "a(?R)?",  "(a)(?1)", "(?&n)(?<n>a)", "(*ACCEPT)a",
      "(*pla:a)",      "(a)(?(1)b|c)", "a(?C1)",  "(?*a)",
  };
  for (const char* pattern : refused) {
    EXPECT_FALSE(Regex::compile(pattern, user).ok()) << pattern;
    EXPECT_TRUE(Regex::compile(pattern).ok()) << pattern << " is fine for the program's own patterns";
  }
  // These contain the same characters inside classes, escapes, quoting or comments, or use plain
  // groups and flags, so the check must read the syntax in context rather than scan for
  // substrings.
  const char* accepted[] = {
      R"((?i)\bacme\b)",
      R"(\b[A-Z]{2,10}-\d{1,6}\b)",
      R"((?i)contractor|drywall|permit\s+#)",
      "(?<name>a)",
      "[(?=]",
      R"(\(?=x)",
      R"(\Q(?=\E)",
      "(?-i)a",
      "(?#(?=)a",
      "(?:a|b)+",
      "(?>a)",
      R"([\]\\1(])",
      "[[:alpha:](]",
      "\\0",
      "",
  };
  for (const char* pattern : accepted) {
    auto regex = Regex::compile(pattern, user);
    EXPECT_TRUE(regex.ok()) << pattern << ": " << (regex.ok() ? "" : regex.error());
  }
}

TEST(RegexEngine, UserPatternNestingAndSizeLimits) {
  const RegexOptions user = RegexOptions::user_pattern(10'485'760, 250);
  auto nested = [](int depth) { return std::string(depth, '(') + "a" + std::string(depth, ')'); };
  EXPECT_TRUE(Regex::compile(nested(250), user).ok());
  // The depth limit is inclusive: 250 levels pass and 251 fail.
  EXPECT_FALSE(Regex::compile(nested(251), user).ok());
  // A character class at the innermost level counts as one more level and goes over the limit.
  EXPECT_FALSE(Regex::compile(std::string(250, '(') + "[a]" + std::string(250, ')'), user).ok());

  const RegexOptions tiny = RegexOptions::user_pattern(200, 250);
  EXPECT_TRUE(Regex::compile("abc", tiny).ok());
  // Repeating the alternation a hundred times exceeds the 200 limit that "abc" fits within.
  auto big = Regex::compile("(?:abc|def){100}", tiny);
  ASSERT_FALSE(big.ok());
  EXPECT_NE(big.error().find("size limit"), std::string::npos) << big.error();
}

TEST(RegexEngine, SharedRegexCompilesOnceAndServesManyThreads) {
  // The static object is built once, and every thread must get the same compiled Regex through
  // get().
  static const fenx::SharedRegex shared(R"(\b\d{3}\b)");
  std::vector<const Regex*> seen(8);
  std::vector<size_t> counts(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i) {
    // Each thread writes only its own slot, so the vectors are shared without races.
    threads.emplace_back([&, i] {
      seen[i] = &shared.get();
      // Only 123, 890 and 345 are three digits standing alone; 4567 and 12 are not.
      for (int k = 0; k < 200; ++k) counts[i] = seen[i]->count("123 4567 890 12 345");
    });
  }
  // All threads are joined before the results are read.
  for (auto& t : threads) t.join();
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], seen[0]);
    EXPECT_EQ(counts[i], 3u);
  }
}

}  // namespace
