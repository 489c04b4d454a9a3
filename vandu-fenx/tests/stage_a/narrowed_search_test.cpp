// A text outside ASCII is searched in its narrowed form (one byte per
// character, standing for its class) wherever the pattern allows; every
// search there must find what the search of the text itself finds: the same
// matches, spans and groups, also from later starts and in parts of the text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "differential_corpus.h"
#include "stage_a/trim.h"
#include "util/regex_engine.h"

namespace {

using fenx::RegexMatch;
using fenx::RegexSubject;

std::vector<std::string> rows_of(const fenx::Regex& pattern, const RegexSubject& subject) {
  std::vector<std::string> rows;
  pattern.for_each(subject, [&](const RegexMatch& m) {
    std::string row = std::to_string(m.start()) + "-" + std::to_string(m.end());
    for (size_t g = 1; g <= fenx::RegexMatch::kKeptGroups; ++g) {
      if (auto span = m.group(g))
        row += " " + std::to_string(g) + ":" + std::to_string(span->start) + "-" + std::to_string(span->end);
    }
    rows.push_back(std::move(row));
    return true;
  });
  return rows;
}

TEST(NarrowedSearch, FindsWhatTheSearchOfTheTextFinds) {
  const std::vector<const fenx::Regex*> patterns = fenx::testing::all_patterns();
  size_t narrowed = 0;
  size_t matches = 0;
  for (const std::string& text : fenx::testing::all_texts()) {
    const RegexSubject plain = RegexSubject::of(text);
    if (plain.ascii()) continue;
    const RegexSubject fast = RegexSubject::narrowed(text, false);
    if (!fast.narrow_part()) continue;
    ++narrowed;
    const std::string_view trimmed = fenx::trim_text(text);
    const RegexSubject fast_part = fast.part(trimmed);
    ASSERT_TRUE(fast_part.narrow_part().has_value());
    const std::string shown = testing::PrintToString(text.substr(0, 200));
    for (const fenx::Regex* pattern : patterns) {
      std::vector<std::string> expected = rows_of(*pattern, plain);
      ASSERT_EQ(rows_of(*pattern, fast), expected) << pattern->pattern() << " on " << shown;
      ASSERT_EQ(rows_of(*pattern, fast_part), rows_of(*pattern, RegexSubject::of(trimmed)))
          << pattern->pattern() << " on the trimmed " << shown;
      matches += expected.size();
      // A search from a later start, as the detectors' iterations make.
      const size_t from = text.size() / 2;
      auto a = pattern->find(fast, from);
      auto b = pattern->find(plain, from);
      ASSERT_EQ(a.has_value(), b.has_value()) << pattern->pattern() << " on " << shown;
      if (a) {
        EXPECT_EQ(a->span(), b->span()) << pattern->pattern() << " on " << shown;
      }
    }
  }
  EXPECT_GT(narrowed, 300u);
  EXPECT_GT(matches, 1000u);
}

// The cases where the narrowed form must not be used, and the classes it keeps.
TEST(NarrowedSearch, KeepsEachCharacterClassAndStepsAsideWhereItCannot) {
  struct Case {
    const char* pattern;
    std::string text;
    std::vector<fenx::Span> spans;
  };
  const Case cases[] = {
      // \d, \w, \s and \b outside ASCII.
      {R"(\d+)", "a\u0663\u0664b", {{1, 5}}},
      {R"(\b\w+\b)", "\u00e9t\u00e9 x\u00b2", {{0, 5}, {6, 9}}},
      {R"(\s+)", "a\u00a0\u3000b", {{1, 6}}},
      {R"([A-Za-z]+)", "caf\u00e9s", {{0, 3}, {5, 6}}},
      {R"(^.{3}$)", "\u65e5\u672c\u8a9e", {{0, 9}}},
      {R"(\D{2})", "\u00e9\u00e9", {{0, 4}}},
      // Caseless matching takes U+212A for k, which a narrowed text cannot show.
      {R"((?i)key)", "\u212aey", {{0, 5}}},
      // A property or a character given by its number asks more than a class.
      {R"(\p{Lu})", "a\u00c9", {{1, 3}}},
      {R"(\x{e9})", "caf\u00e9", {{3, 5}}},
      {R"([[:alpha:]]+)", "ab", {{0, 2}}},
      // Invalid UTF-8 is not narrowed; matches do not cross it.
      {R"(\w+)", "ab\xff\u00e9", {{0, 2}, {3, 5}}},
  };
  for (const Case& c : cases) {
    auto pattern = fenx::Regex::compile(c.pattern);
    ASSERT_TRUE(pattern.ok()) << c.pattern;
    const RegexSubject subject = RegexSubject::narrowed(c.text, RegexSubject::of(c.text).ascii());
    std::vector<fenx::Span> spans;
    pattern->for_each(subject, [&](const RegexMatch& m) {
      spans.push_back(m.span());
      return true;
    });
    EXPECT_EQ(spans, c.spans) << c.pattern << " on " << testing::PrintToString(c.text);
  }
}

}  // namespace
