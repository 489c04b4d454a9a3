// An all-ASCII subject is searched in byte mode, also by a pattern that
// holds characters outside ASCII (they stand in its byte-mode form as a byte
// no such subject holds); every such search must find what the pattern's
// Unicode form finds: the same matches, spans and groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "differential_corpus.h"
#include "secret_records.h"
#include "util/regex_engine.h"

namespace {

using fenx::Regex;
using fenx::RegexMatch;
using fenx::RegexSubject;

std::vector<std::string> rows_of(const Regex& pattern, const RegexSubject& subject) {
  std::vector<std::string> rows;
  pattern.for_each(subject, [&](const RegexMatch& m) {
    std::string row = std::to_string(m.start()) + "-" + std::to_string(m.end());
    for (size_t g = 1; g <= RegexMatch::kKeptGroups; ++g) {
      if (auto span = m.group(g))
        row += " " + std::to_string(g) + ":" + std::to_string(span->start) + "-" + std::to_string(span->end);
    }
    rows.push_back(std::move(row));
    return true;
  });
  return rows;
}

// The pattern's Unicode form alone, which no byte-mode form stands in for.
Regex unicode_only(const std::string& pattern) {
  fenx::RegexOptions options;
  options.ascii_fast_path = false;
  return std::move(Regex::compile(pattern, options)).value();
}

bool is_ascii(const std::string& s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

TEST(ByteModeSearch, PatternsWithWideCharactersFindOnAsciiTextsWhatTheirUnicodeFormFinds) {
  std::vector<std::string> texts;
  for (const std::string& text : fenx::testing::all_texts()) {
    if (is_ascii(text)) texts.push_back(text);
  }
  // Credentials in many syntaxes and texts that look like them: the key-word
  // rows, most of which hold characters outside ASCII, match there.
  for (const char* name : {"secrets.tsv", "lookalikes.tsv"}) {
    for (const secret_records::Item& item :
         secret_records::load_items(std::string(FENX_TEST_DATA_DIR) + "/leak_corpus/" + name, true)) {
      if (is_ascii(item.text)) texts.push_back(item.text);
    }
  }
  ASSERT_GT(texts.size(), 300u);
  size_t wide_patterns = 0;
  size_t matches = 0;
  for (const Regex* pattern : fenx::testing::all_patterns()) {
    if (is_ascii(pattern->pattern())) continue;
    ++wide_patterns;
    const Regex reference = unicode_only(pattern->pattern());
    for (const std::string& text : texts) {
      const RegexSubject subject = RegexSubject::of(text);
      ASSERT_TRUE(subject.ascii());
      std::vector<std::string> expected = rows_of(reference, subject);
      ASSERT_EQ(rows_of(*pattern, subject), expected)
          << pattern->pattern() << " on " << testing::PrintToString(text.substr(0, 200));
      matches += expected.size();
      // A try at one place, as the searches from literal starts make.
      const size_t at = text.size() / 2;
      auto a = pattern->find_at(subject, at);
      auto b = reference.find_at(subject, at);
      ASSERT_EQ(a.has_value(), b.has_value()) << pattern->pattern() << " at " << at;
      if (a) EXPECT_EQ(a->span(), b->span()) << pattern->pattern() << " at " << at;
    }
  }
  EXPECT_GT(wide_patterns, 10u);
  EXPECT_GT(matches, 100u);
}

// Each way a character outside ASCII can stand in a pattern, and the forms
// that must keep to Unicode mode (characters that fold onto ASCII letters,
// ranges over them, quoted text), on ASCII texts: both forms agree.
TEST(ByteModeSearch, EveryPlaceOfAWideCharacterKeepsItsMeaning) {
  const char* const patterns[] = {
      "caf\u00e9|cafe",                 // a literal that cannot match
      "a\u00e9*b",                      // a quantified character: zero times
      "a\u00e9?b|x\u00e9{0,2}y",        // optional, counted
      "a(?:\u00e9|b)+c",                // in an alternation
      "[\u2018\u2019a]+",               // class members
      "[^\u2018\u2019\\n]+",            // a negated class takes every other byte
      "[!-\u00e9]+",                    // a range from ASCII up
      "(?<![\u00e9@])\\bw+",            // a look-behind class
      "(?<=\u00e9|x)y",                 // a look-behind of differing lengths
      "a\\\u00e9b|ab",                  // an escaped character outside ASCII
      "[\\]\u00e9]+z",                  // an escaped bracket before one
      "(?i)\u017f+",                    // folds onto s: stays Unicode
      "(?i)[\u0100-\u0200]+",           // a range over U+017F
      "(?i)[t-\u2200]+",                // from ASCII over both
      "(?i)[\u0430-\u044f]+|[a-c]+",    // a range of Cyrillic
      "\\Q\u00e9\\E|x",                 // quoted text
      "(?i)pass\u2019?[:=]\\s*(\\w+)",  // the key-word rows' shape
      "[[:alpha:]\u00e9]+",             // a POSIX class
  };
  const std::string texts[] = {
      "cafe ab aab axy b x86 secret SECRET s key=val 'quoted' \\ab xy ywhat",
      "pass: hunter2 PASS= x z]]z tu!~ abc \\x80 x80",
  };
  for (const char* pattern : patterns) {
    const Regex fast = Regex::compile_builtin(pattern);
    const Regex reference = unicode_only(pattern);
    for (const std::string& text : texts) {
      const RegexSubject subject = RegexSubject::of(text);
      EXPECT_EQ(rows_of(fast, subject), rows_of(reference, subject)) << pattern << " on " << text;
    }
  }
}

}  // namespace
