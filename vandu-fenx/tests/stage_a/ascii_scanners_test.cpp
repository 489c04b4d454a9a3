// The hand-written scanners must answer exactly as the patterns they stand
// for, on every all-ASCII text: the corpus texts, random texts built from the
// bytes and words the patterns care about, and a table of texts at the
// edges (line ends, blank lines, carriage returns, the ends of the text).
#include "stage_a/ascii_scanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "differential_corpus.h"
#include "stage_a/patterns.h"
#include "stage_a/scanned_search.h"
#include "stage_a/text_scan.h"
#include "stage_a/text_tags.h"
#include "stage_a/trim.h"
#include "stage_a/value_kinds.h"
#include "util/regex_engine.h"

namespace {

constexpr size_t kNoCap = std::numeric_limits<size_t>::max();

const std::vector<std::string>& edge_texts() {
  static const std::vector<std::string> texts = {
      // A punctuation mark ending a line.
      "a;",
      "a;\n",
      "a; \n",
      "a;\n\n\n",
      "a; \t\r\n b;",
      "a;\r",
      "a;\rb",
      ";",
      "{}",
      "{ }\n}",
      "a; b",
      ";\v\f\n",
      "\n;",
      "x;\n  \n y{\n",
      "}\n\n",
      " ; ",
      "a;;\n",
      "a;\n;\n;",
      "{\n  \"a\": {\n  }\n}\n",
      // List bullets and to-do lines.
      "- a\n* b\n-  c\n*\td\n- ",
      "x - a\n\n- \u00e9",
      "todo",
      "  # ## TODO: x",
      "#\n todo",
      "x # todo",
      "# #todo",
      "##To-Do",
      "todos\n\t\n TODO_x\n  todo.",
      "\v\f#todo",
      // Lines that start with a time stamp.
      "2024-03-05 12:30 a",
      "[2024-03-05T12:30:01] x\n(2024/03/05 12:30\n2024-03-05 12:3",
      "x\n2024-03-05 12:30\r\n\n2024-03-0512:30",
      "[[2024-03-05 12:30",
      " 2024-03-05 12:30",
      "Mar  5 09:15:59 host",
      "Mar 15 09:15:59 \nMar 1509:15:59 \nmar 15 09:15:59 \nMar 15 09:15:59",
      "MAr 5 09:15:59 ",
      "Mar 5 9:15:59 ",
      "Mar 123 09:15:59 ",
      "\nSep 1 00:00:00 ",
      // Key lines.
      "a: b",
      "a:b",
      "a:",
      "a:\n",
      "a:\nb: c",
      "  -x.y_z: 1",
      "\tk:\tv",
      "k :v",
      ":\n",
      " : x",
      "k:\r\n",
      "a: b\n\nc: d\n",
      "key: value\r\nother: x\n",
      "x\n  y: z",
      "1.2-3: x",
      "a:\nb:\nc:\n",
      "a::b: c",
      "a: \xE2\x80\x83",
      "\n\na: b",
      "a:\v",
      // Checkbox lines.
      "- [ ] a\n- [x] b",
      "[] x",
      "[ ]x",
      "[x]  \n y",
      "* [X] z",
      "+\t[ ] q",
      "-[ ] a",
      "  \n\n  - [ ] a",
      "- \n[ ] a",
      "[ ] \n",
      "[a] b",
      "[  ] b",
      "- [ ]",
      "x\n[] y\n[] z",
      "[x]\n\n\nq",
      "-  \n  \n[ ] a",
      "- [ ] a - [ ] b\n\n\n- [x] c",
      "\n\n\n",
      "-\n- [ ] a\n",
      "- - [ ] a",
      "[ ] a\r\n[x] b\r\n",
      "-\n- [ ] a\n- [x] b",
      "- -\n[ ] a\n[ ] b",
      "*\n\n+ [ ] a\n[x] b",
      "[ ] a [ ] b\n[ ] c",
      "x [ ] a\n[ ] b\n[x] c",
      "-\n-\n-\n[ ] a\n[ ] b",
      "[ ]\n- [ ] x",
      "[]\n[]\n[] y",
      "a[ ] b\n - [x] c",
      // Boxes inside lines before and after line feeds, and after the last.
      "x[] [ ] [x] y\n[ ] a [] b\nz [X] [] \n- [ ] c [ ] d",
      "[] a [] b [] c",
      // Section headers.
      "[core]",
      "[core]\n",
      "[core] \n",
      "[core] x",
      "[]",
      "[a]b\n[c]",
      "x[a]\n",
      "\n[a]",
      "[a\nb]",
      "[[a]]",
      "[a]]\n",
      "[a] \t\r",
      "[a] \t\r\nx",
      "[a]\r",
      "[a] b\n[c] d",
      " [a]",
      "[a]\n\n[b",
      // Key words.
      "if",
      "iff",
      "_if",
      "if_",
      "if(x)",
      "x.if.y",
      "elif",
      "ELSE",
      "functional",
      "function",
      "2for",
      "for2",
      "class\n",
      "a-fn-b",
      "xlet let",
      "whiles while",
      "voidvoid",
      "impl\nimport",
      // Joins.
      "join a on",
      "JOIN users ON id",
      "left join t on x",
      "xjoin t on x",
      "join  t on",
      "join t onx",
      "join t on_",
      "join t_1 on",
      "join on on",
      "outer join t\non",
      "joinx t on",
      "a join b onion",
      "join t oN",
      "select * from a inner join b on a.id=b.id",
      "join t on\n",
      "join join t on",
      "join t  on",
      "jjoin t on",
      "join ",
      "join t",
      "join t o",
      "_join t on",
      "-join t on;",
      "JJJ join x on",
      "jJ JOIN x on",
      // Whole-text values.
      "1.2.3",
      "v1.2.3",
      "V10.20.30-rc.1",
      "1.2.3+",
      "1.2.3-",
      "1.2.3_x",
      "1.2",
      "1.2.3.4",
      "vv1.2.3",
      "1..2.3",
      "1.2.3-a_b",
      "1.2.3 ",
      "1.2.3\n",
      "48.8584, 2.2945",
      "48, 2",
      "-1,-2",
      "123,4",
      "12,1234",
      "1.,2",
      "1,2.",
      "1,\n\t 2.5",
      "--1,2",
      "1.5,2.5x",
      ",1",
      "1,",
      "C:\\Temp\\a.txt",
      "c:/x",
      "C:",
      "C:\\a:b",
      "\\\\srv\\share",
      "\\\\-x",
      "\\x",
      "1:/a",
      "C:\\a\nb",
      "C:\\a|b",
      "/",
      "/a",
      "~/",
      "~/a",
      "~ /a",
      "/a b",
      "//",
      "/a\n",
      "~a",
      "/a\tb",
  };
  return texts;
}

// The deciding bytes at every offset across a few sixteen-byte blocks, after
// letters, blanks or line feeds.
std::vector<std::string> shifted_texts() {
  const std::string_view tails[] = {
      ";\n",    "; \n", ";",    "k: v", ":\n",  " \n;",        "{\n\n",      "a:\tb\nc: d", "}\t\n\n x", "\n",
      "a\n  ;", "x:",   "; \t", "if",   " for", " function x", " functions", "_while",      " void_"};
  std::vector<std::string> texts;
  for (size_t offset = 0; offset < 40; ++offset) {
    for (char fill : {'a', ' ', '\n'}) {
      for (std::string_view tail : tails) texts.push_back(std::string(offset, fill) + std::string(tail));
    }
  }
  return texts;
}

// `count` random texts of fewer than `max_tokens` tokens each, drawn from
// `tokens` with a fixed seed.
std::vector<std::string> random_texts_of(const std::vector<std::string>& tokens, unsigned seed, int count,
                                         size_t max_tokens) {
  std::mt19937 rng(seed);
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string text;
    size_t length = rng() % max_tokens;
    for (size_t k = 0; k < length; ++k) text += tokens[rng() % tokens.size()];
    texts.push_back(std::move(text));
  }
  return texts;
}

// Random texts over the bytes and words that decide the patterns.
std::vector<std::string> random_texts() {
  const std::vector<std::string> tokens = {" ",   "\t", "\n",   "\r",    "\v",    "\f",    ";",   "{",   "}",
                                           "[",   "]",  "-",    "*",     "+",     "x",     "X",   ":",   "a",
                                           "_",   ".",  "1",    "join ", "JOIN ", "left ", " on", " ON", "if",
                                           "for", "ix", "\n\n", "[ ]",   "[x]",   "- "};
  return random_texts_of(tokens, 2024, 40000, 14);
}

// Random short texts over the bytes of the whole-text values.
std::vector<std::string> random_values() {
  const std::vector<std::string> tokens = {"v",  "V",  "1",   "23",    ".",  "-",   "+",     ",",  ", ", "/",
                                           "~/", "~",  "\\",  "\\\\",  "C:", "a",   "_",     " ",  "\n", "<",
                                           ":",  "\t", "456", "1.2.3", ".4", "-rc", "48.85", "-7", "2,3"};
  return random_texts_of(tokens, 77, 40000, 9);
}

// Random short texts over the bytes of e-mail addresses.
std::vector<std::string> random_mail_addresses() {
  const std::vector<std::string> tokens = {"a",  "Z9", "_",        ".",    "-",       "%", "+",
                                           "@",  "@",  "b.co",     ".com", "x",       "1", " ",
                                           "..", "\n", "ex-ample", "a_b",  "ab@cd.ef"};
  return random_texts_of(tokens, 33, 30000, 10);
}

// Random short texts over the bytes of the time stamps that start log
// lines, a stamp's parts often whole.
std::vector<std::string> random_stamps() {
  const std::vector<std::string> tokens = {
      "2024", "-", "/",           "12",          "1",     " ",         "T",       ":",      "\n",
      "[",    "(", "7",           "Jan",         "May",   "  ",        "09:",     "Mar",    "ab",
      "\r",   "Z", "2024-03-05 ", "2024/03/05T", "12:30", "09:15:59 ", "Feb  3 ", "Sep 12 "};
  return random_texts_of(tokens, 91, 40000, 9);
}

// Random short texts over the bytes of list bullets and to-do lines.
std::vector<std::string> random_line_marks() {
  const std::vector<std::string> tokens = {"- ", "* ",   "-",    "*",     " ",     "\t",    "\n", "\r", "#",
                                           "##", "todo", "TODO", "to-do", "To-Do", "todos", "x",  "\v", "_"};
  return random_texts_of(tokens, 92, 40000, 9);
}

// Random short texts of key lines: keys of letters, digits and the signs
// keys hold, colons, and values of words and signs, blanks and tabs.
std::vector<std::string> random_key_lines() {
  const std::vector<std::string> tokens = {"name", "a",  "B2", "_",  "'",   ".", "-", ":",  ": ", ":\t",  " ",
                                           "\t",   "\n", "\r", "\v", "x y", "2", "#", "- ", "/",  "\"q\""};
  return random_texts_of(tokens, 61, 30000, 12);
}

// Random short texts over code words.
std::vector<std::string> random_code() {
  const std::vector<std::string> tokens = {"nullptr", "->",     "()",   "(",    "let ",  "x",   "_",
                                           " ",       "\n",     "\t",   "=",    "echo ", "cd ", "grep",
                                           "select",  "SELECT", "from", "FROM", ".",     "1"};
  return random_texts_of(tokens, 55, 30000, 10);
}

// Long texts in which a scanner must not lose its way.
std::vector<std::string> long_texts() {
  return {
      ";" + std::string(100000, ' '),
      ";" + std::string(100000, ' ') + "\n",
      std::string(50000, '\n') + "[ ] a\n[x] b",
      "- " + std::string(50000, '\n') + "[ ] a",
      "[" + std::string(100000, 'a') + "]",
      std::string(100000, 'a') + ": b",
      "k: " + std::string(100000, 'w') + " x y",
      [] {
        std::string keys;
        for (int i = 0; i < 20000; ++i) keys += "a:b ";
        return keys + "c: d e f";
      }(),
      std::string(30000, '{') + "\n" + std::string(30000, ';'),
      "join " + std::string(100000, 't') + " on",
      std::string(100000, 'J') + "join t on",
      std::string(60000, '1') + ".2.3",
      "/" + std::string(100000, 'a'),
      [] {
        std::string bullets;
        for (int i = 0; i < 20000; ++i) bullets += "-\n";
        return bullets + "[ ]" + std::string(20000, ' ');
      }(),
      std::string(20000, '[') + "[ ] a\n" + std::string(20000, ']'),
  };
}

struct Verdicts {
  size_t texts = 0;
  size_t matched = 0;
};

// Compares one scanner with its pattern on one text; returns whether the pattern matched.
bool agrees(const fenx::AsciiScanner& scanner, const fenx::Regex& pattern, const std::string& text) {
  fenx::RegexSubject subject = fenx::RegexSubject::of(text);
  bool matched = pattern.is_match(subject);
  EXPECT_EQ(scanner.is_match(text), matched) << pattern.pattern() << " on " << testing::PrintToString(text);
  if (scanner.count_up_to != nullptr) {
    for (size_t cap : {size_t{0}, size_t{1}, size_t{2}, size_t{3}, kNoCap}) {
      EXPECT_EQ(scanner.count_up_to(text, cap), pattern.count_up_to(subject, cap))
          << pattern.pattern() << " cap " << cap << " on " << testing::PrintToString(text);
    }
  }
  return matched;
}

// The rows whose patterns a scanner stands for.
std::vector<const fenx::GatedPattern*> scanned_rows() {
  std::vector<const fenx::GatedPattern*> rows;
  for (const fenx::GatedPattern* row : fenx::named_gated_patterns()) {
    if (row->scanner != nullptr) rows.push_back(row);
  }
  return rows;
}

TEST(AsciiScanners, EachStandsForOneRow) {
  const fenx::AsciiScanner* const scanners[] = {
      &fenx::kLineEndPunctScanner,    &fenx::kKeyLineScanner,     &fenx::kCheckboxLineScanner,
      &fenx::kIniSectionScanner,      &fenx::kCodeKeywordScanner, &fenx::kSqlJoinScanner,
      &fenx::kVersionScanner,         &fenx::kGeoPairScanner,     &fenx::kWindowsPathScanner,
      &fenx::kUnixPathScanner,        &fenx::kEmailWordScanner,   &fenx::kIsoStampLineScanner,
      &fenx::kSyslogStampLineScanner, &fenx::kBulletLineScanner,  &fenx::kTodoLineScanner,
      &fenx::kProseKeyLineScanner,
  };
  const std::vector<const fenx::GatedPattern*> rows = scanned_rows();
  EXPECT_EQ(rows.size(), std::size(scanners));
  for (const fenx::AsciiScanner* scanner : scanners) {
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                            [&](const fenx::GatedPattern* row) { return row->scanner == scanner; }),
              1);
  }
  EXPECT_EQ(fenx::named_pattern_scanner(fenx::PatternName::LINE_END_PUNCT), &fenx::kLineEndPunctScanner);
  EXPECT_EQ(fenx::named_pattern_scanner(fenx::PatternName::LOG_LEVEL), nullptr);
}

TEST(AsciiScanners, AnswerAsTheirPatternsOnAsciiTexts) {
  std::vector<std::string> texts = edge_texts();
  for (const std::string& text : fenx::testing::all_texts()) {
    texts.push_back(text);
    texts.emplace_back(fenx::trim_text(text));
  }
  for (std::string& text : random_texts()) texts.push_back(std::move(text));
  for (std::string& text : random_values()) texts.push_back(std::move(text));
  for (std::string& text : shifted_texts()) texts.push_back(std::move(text));
  for (std::string& text : random_code()) texts.push_back(std::move(text));
  for (std::string& text : random_mail_addresses()) texts.push_back(std::move(text));
  for (std::string& text : random_stamps()) texts.push_back(std::move(text));
  for (std::string& text : random_line_marks()) texts.push_back(std::move(text));
  for (std::string& text : random_key_lines()) texts.push_back(std::move(text));
  for (std::string& text : long_texts()) texts.push_back(std::move(text));

  for (const fenx::GatedPattern* row : scanned_rows()) {
    const fenx::AsciiScanner& scanner = *row->scanner;
    auto compiled = fenx::Regex::compile(row->text);
    ASSERT_TRUE(compiled) << row->text;
    Verdicts seen;
    for (const std::string& text : texts) {
      if (!fenx::RegexSubject::of(text).ascii()) continue;
      ++seen.texts;
      if (agrees(scanner, *compiled, text)) ++seen.matched;
      if (testing::Test::HasFailure()) return;
    }
    // Both answers must be well represented, or the comparison proves little.
    EXPECT_GT(seen.matched, 100u) << row->text;
    EXPECT_GT(seen.texts - seen.matched, 100u) << row->text;
  }
}

// Copies of texts with characters outside ASCII of every class put in: a
// letter, a digit, white space, a symbol, one that folds onto an ASCII
// letter, a line separator.
std::vector<std::string> with_wide_characters(const std::vector<std::string>& texts) {
  constexpr const char* kWide[] = {"\u00e9", "\u00a0", "\u3000", "\u0663", "\u00b2",
                                   "\u212a", "\u2028", "\u65e5", "\u00b7", "\U0001F600"};
  std::mt19937 rng(8);
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    std::string wide = text;
    for (size_t n = 1 + rng() % 3; n > 0; --n)
      wide = fenx::testing::with_wide_word(wide, rng(), kWide[rng() % std::size(kWide)]);
    out.push_back(std::move(wide));
  }
  return out;
}

// Copies of texts with some digits, blanks and letters written as
// characters outside ASCII of the same class.
std::vector<std::string> with_wide_classes(const std::vector<std::string>& texts) {
  constexpr const char* kDigits[] = {"\u0663", "\uff15", "\u0967"};
  constexpr const char* kBlanks[] = {"\u00a0", "\u3000"};
  constexpr const char* kLetters[] = {"\u00e9", "\u0436", "\u65e5"};
  std::mt19937 rng(9);
  std::vector<std::string> out;
  for (const std::string& text : texts) {
    std::string wide;
    for (char c : text) {
      const bool swap = rng() % 3 == 0;
      if (swap && c >= '0' && c <= '9') {
        wide += kDigits[rng() % std::size(kDigits)];
      } else if (swap && c == ' ') {
        wide += kBlanks[rng() % std::size(kBlanks)];
      } else if (swap && (c == 't' || c == 'x')) {
        wide += kLetters[rng() % std::size(kLetters)];
      } else {
        wide += c;
      }
    }
    out.push_back(std::move(wide));
  }
  return out;
}

TEST(AsciiScanners, AnswerAsTheirPatternsOnNarrowedTexts) {
  std::vector<std::string> texts = with_wide_characters(edge_texts());
  for (const std::string& text : fenx::testing::all_texts()) {
    texts.push_back(text);
    texts.emplace_back(fenx::trim_text(text));
  }
  for (auto make : {random_texts, random_values, random_code, shifted_texts, random_mail_addresses,
                    random_stamps, random_line_marks, random_key_lines}) {
    for (std::string& text : with_wide_characters(make())) texts.push_back(std::move(text));
    for (std::string& text : with_wide_classes(make())) texts.push_back(std::move(text));
  }
  for (const fenx::GatedPattern* row : scanned_rows()) {
    const fenx::AsciiScanner& scanner = *row->scanner;
    auto compiled = fenx::Regex::compile(row->text);
    ASSERT_TRUE(compiled) << row->text;
    Verdicts seen;
    for (const std::string& text : texts) {
      const fenx::RegexSubject subject = fenx::RegexSubject::narrowed(text, false);
      auto narrow = subject.narrow_part();
      if (fenx::RegexSubject::of(text).ascii() || !narrow) continue;
      if (fenx::compile_gate(*row).caseless && narrow->narrow->folds_onto_ascii) continue;
      ++seen.texts;
      const fenx::RegexSubject plain = fenx::RegexSubject::of(text);
      const bool matched = compiled->is_match(plain);
      ASSERT_EQ(scanner.is_match(narrow->bytes()), matched)
          << row->text << " on " << testing::PrintToString(text);
      if (scanner.count_up_to != nullptr) {
        for (size_t cap : {size_t{1}, size_t{2}, kNoCap}) {
          ASSERT_EQ(scanner.count_up_to(narrow->bytes(), cap), compiled->count_up_to(plain, cap))
              << row->text << " cap " << cap << " on " << testing::PrintToString(text);
        }
      }
      if (matched) ++seen.matched;
    }
    // Fewer of the copies match: a character put in often breaks a match.
    EXPECT_GT(seen.matched, 50u) << row->text;
    EXPECT_GT(seen.texts - seen.matched, 100u) << row->text;
  }
}

// The detectors built on the scanned searches answer as with every pattern
// searched plainly.
TEST(AsciiScanners, DetectorsAnswerAsWithPlainSearches) {
  std::vector<std::string> texts = edge_texts();
  for (const std::string& text : fenx::testing::all_texts()) texts.push_back(text);
  std::vector<std::string> random = random_texts();
  texts.insert(texts.end(), random.begin(), random.begin() + 5000);
  random = random_values();
  texts.insert(texts.end(), random.begin(), random.begin() + 5000);
  for (const std::string& text : texts) {
    fenx::TextScan fast(text);
    fenx::TextScan plain(text, fenx::PatternGates::skipped);
    const std::string shown = testing::PrintToString(text.substr(0, 200));
    ASSERT_EQ(fenx::code_score(fast), fenx::code_score(plain)) << shown;
    ASSERT_EQ(fenx::is_markdown(fast), fenx::is_markdown(plain)) << shown;
    auto format = fenx::structured_format(fast);
    auto plain_format = fenx::structured_format(plain);
    ASSERT_EQ(format.has_value(), plain_format.has_value()) << shown;
    if (format) {
      ASSERT_EQ(format->name, plain_format->name) << shown;
    }
    for (bool judged_code : {false, true})
      ASSERT_EQ(fenx::code_language(fast, judged_code), fenx::code_language(plain, judged_code)) << shown;
    ASSERT_EQ(fenx::value_kinds(fast), fenx::value_kinds(plain)) << shown;
    ASSERT_EQ(fenx::text_tags(fast), fenx::text_tags(plain)) << shown;
  }
}

// Random short texts around the "://" of addresses.
std::vector<std::string> random_addresses() {
  const std::vector<std::string> tokens = {"://", "a",  "H", "1", "+",    ".", "-", "_",
                                           " ",   "\n", ":", "/", "x://", "@", "\t"};
  return random_texts_of(tokens, 31, 30000, 12);
}

TEST(AsciiScanners, AddressesOfAnySchemeAreThePatternsMatches) {
  const fenx::Regex& pattern = fenx::named_pattern(fenx::PatternName::URL_ANY_SCHEME);
  ASSERT_EQ(pattern.pattern(), fenx::kAnySchemeAddressPattern);
  std::vector<std::string> texts = {
      "http://x",      "x://",      "a://b",   "1a://b",
      "_a://b",        "a_b://c",   "+a://b",  "-.a://b",
      "a.b+c-d://e f", "://x",      "a:// b",  "A://B c://d",
      "a://b://c",     "ab1://x\n", "x.://y",  "see https://a.b/c?d=e@f.g, then ftp://h",
      "a1+://x",       "1://x",     "1+a://x", "x-://y"};
  for (const std::string& text : fenx::testing::all_texts()) texts.emplace_back(fenx::trim_text(text));
  for (std::string& text : random_addresses()) texts.push_back(std::move(text));
  size_t found = 0;
  for (const std::string& text : texts) {
    if (!fenx::RegexSubject::of(text).ascii()) continue;
    std::vector<fenx::Span> scanned;
    size_t from = 0;
    while (std::optional<fenx::Span> span = fenx::next_any_scheme_address(text, from)) {
      scanned.push_back(*span);
      from = span->end;
    }
    std::vector<fenx::Span> plain;
    for (const fenx::RegexMatch& m : pattern.find_all(text)) plain.push_back(m.span());
    ASSERT_EQ(scanned, plain) << testing::PrintToString(text);
    found += plain.size();
  }
  EXPECT_GT(found, 1000u);
}

// On a text of many megabytes the engine may give up a search (and report
// no match) where a scanner would find one; such texts keep the engine's answer.
TEST(AsciiScanners, VeryLongTextsKeepTheEnginesAnswer) {
  const std::string text = "{" + std::string(10'000'000, ' ') + "x;\n[a]\nb;";
  const fenx::AsciiScanner* scanner = fenx::named_pattern_scanner(fenx::PatternName::LINE_END_PUNCT);
  ASSERT_NE(scanner, nullptr);
  ASSERT_GT(text.size(), fenx::kMaxScannedBytes);
  fenx::TextScan fast(text);
  fenx::TextScan plain(text, fenx::PatternGates::skipped);
  EXPECT_EQ(fenx::scanned_count(fast, fenx::PatternName::LINE_END_PUNCT, fast.trimmed_subject(), 2),
            fenx::named_pattern(fenx::PatternName::LINE_END_PUNCT).count_up_to(plain.trimmed_subject(), 2));
  EXPECT_EQ(fenx::scanned_matches(fast, fenx::PatternName::INI_SECTION, fast.trimmed_subject()),
            fenx::named_pattern(fenx::PatternName::INI_SECTION).is_match(plain.trimmed_subject()));
}

// A text with a character outside ASCII takes the pattern's own search,
// where \s also holds for such white space.
TEST(AsciiScanners, TextsOutsideAsciiKeepThePatternsAnswer) {
  const std::string em_space = "\xE2\x80\x83";
  const std::string text = "a;" + em_space + "\nb;" + em_space + "\nk:" + em_space + "v\n";
  fenx::TextScan fast(text, fenx::PatternGates::used, fenx::Trimming::as_given);
  const fenx::RegexSubject& subject = fast.trimmed_subject();
  ASSERT_FALSE(subject.ascii());
  EXPECT_EQ(fenx::scanned_count(fast, fenx::PatternName::LINE_END_PUNCT, subject), 2u);
  EXPECT_EQ(fenx::scanned_count(fast, fenx::PatternName::YAML_KEY_LINE, subject), 1u);
  EXPECT_EQ(fenx::code_score(fast), 1u);
}

}  // namespace
