// The literal census answers which literals occur in a text, and which occur
// as a word. Any way of computing it must give the answer a plain search for
// each literal gives; these tests hold it to that over the differential
// corpus and over texts that put every literal at the edges.
#include "stage_a/literal_census.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "differential_corpus.h"

namespace {

// A set shaped like the one the pattern gates use: one-byte punctuation,
// pairs, words, literals holding spaces and underscores, a long phrase and
// two characters outside ASCII. Some differ only in case or in a trailing
// space.
const std::vector<std::string_view>& gate_like_literals() {
  static const std::vector<std::string_view> literals = {
      "\xC5\xBF",
      "\xE2\x84\xAA",
      "://",
      "@",
      "1Z",
      "+0",
      "+1",
      "+2",
      "+3",
      "+4",
      "+5",
      "+6",
      "+7",
      "+8",
      "+9",
      "(0",
      "(1",
      "(2",
      "(3",
      "(4",
      "(5",
      "(6",
      "(7",
      "(8",
      "(9",
      "92",
      "93",
      "94",
      "95",
      "track",
      "codeis",
      "otpis",
      "code",
      "otp",
      "passcode",
      "api_key",
      "api-key",
      "apikey",
      "secret_key",
      "secret-key",
      "secretkey",
      "client_secret",
      "client-secret",
      "clientsecret",
      "access_key",
      "access-key",
      "accesskey",
      "secret",
      "token",
      "passwd",
      "password",
      "auth",
      "# ",
      "](",
      "- ",
      "* ",
      "[]",
      "[ ]",
      "[x]",
      "todo",
      "to-do",
      "fn",
      "def",
      "function",
      "class",
      "struct",
      "impl",
      "import",
      "return",
      "const",
      "let",
      "var",
      "pub",
      "void",
      "if",
      "else",
      "for",
      "while",
      ";",
      "{",
      "}",
      "=>",
      "->",
      "::",
      "!=",
      "==",
      ":",
      "[",
      "ERROR",
      "WARN",
      "WARNING",
      "INFO",
      "DEBUG",
      "TRACE",
      "FATAL",
      "PANIC",
      "Traceback (most recent call last)",
      "panicked at ",
      "-",
      ".",
      "A3T",
      "AKIA",
      "AGPA",
      "AIDA",
      "AROA",
      "AIPA",
      "ANPA",
      "ANVA",
      "ASIA",
      "ghp_",
      "gho_",
      "ghu_",
      "ghs_",
      "ghr_",
      "github_pat_",
      "glpat-",
      "xoxb-",
      "xoxa-",
      "xoxp-",
      "xoxr-",
      "xoxs-",
      "k_live_",
      "k_test_",
      "AIza",
      "sk-ant-",
      "T3BlbkFJ",
      "npm_",
      "SG.",
      "SK",
      "eyJ",
      "-----BEGIN",
      "def ",
      "import ",
      "self.",
      "elif",
      "async def",
      "lambda ",
      "fn ",
      "let mut",
      "impl ",
      "pub fn",
      "println!",
      "vec![",
      "-> Result",
      "-> Option",
      "&str",
      "&mut",
      "const ",
      "console.log",
      "let ",
      "===",
      "!==",
      "func ",
      ":=",
      "package ",
      "fmt.",
      "go func",
      "chan ",
      "public class",
      "public static",
      "public void",
      "public final",
      "System.out.",
      "@Override",
      "private ",
      "extends ",
      "implements ",
      "select",
      "where",
      "join ",
      "insert into",
      "group by",
      "order by",
      "create table",
      "create index",
      "#!/bin/",
      "$(",
      "echo ",
      "cd ",
      "sudo ",
      "curl ",
      "grep ",
      "| grep",
      "| awk",
      "| sed",
      "| xargs",
      "export ",
      "fi",
      "done",
      "esac",
      "$env:",
      "Write-",
      "Get-",
      "Set-",
      "New-",
      "Remove-",
      "Invoke-",
      "Test-",
      "-ErrorAction",
      "-Recurse",
      "-Force",
      "[Parameter(",
      "param(",
      "$PS",
      "#include",
      "std::",
      "int main",
      "printf",
      "template",
      "nullptr",
  };
  return literals;
}

char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

std::string folded(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = folded(c);
  return out;
}

bool is_ascii_word_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

struct Expected {
  bool anywhere = false;
  bool as_word = false;
};

// Every occurrence of the literal, found by a plain search of the folded text.
Expected naive_census(std::string_view text, std::string_view literal) {
  const std::string haystack = folded(text);
  const std::string needle = folded(literal);
  Expected e;
  for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
    e.anywhere = true;
    const size_t end = at + needle.size();
    e.as_word = e.as_word || ((at == 0 || !is_ascii_word_byte(text[at - 1])) &&
                              (end == text.size() || !is_ascii_word_byte(text[end])));
  }
  return e;
}

// The literals of gate_like_literals() that a census of the gates' kind looks
// for as words: the key words of patterns with a word boundary on both sides.
// "code" and "otp" are also plain literals there, "def" and "fn" are words
// while "def " and "fn " are not, and one-byte punctuation is never a word.
const std::vector<std::string_view>& gate_like_words() {
  static const std::vector<std::string_view> words = {
      "code",   "otp",   "passcode", "todo", "to-do", "fn",    "def",         "function", "class",
      "struct", "if",    "else",     "for",  "while", "ERROR", "WARN",        "INFO",     "elif",
      "select", "where", "fi",       "done", "esac",  "let",   "insert into", "group by", "public class"};
  return words;
}

// Compares the census with the plain search for every literal; returns the
// number of disagreements so that a fault shows once per text. `words`: the
// literals the census looks for as words, all of them when null.
size_t disagreements(const fenx::LiteralCensus& census, const std::vector<std::string_view>& literals,
                     const std::string& text, const std::vector<std::string_view>* words = nullptr) {
  const fenx::LiteralCensus::Occurrences found = census.found_in(text);
  fenx::LiteralCensus::Found wanted;
  if (words == nullptr) wanted.set();
  for (const std::string_view word : words ? *words : std::vector<std::string_view>{})
    wanted.set(census.id_of(word));
  size_t wrong = 0;
  for (std::string_view literal : literals) {
    Expected e = naive_census(text, literal);
    const size_t id = census.id_of(literal);
    e.as_word = e.as_word && wanted.test(id);
    if (found.anywhere.test(id) != e.anywhere || found.as_word.test(id) != e.as_word) {
      ADD_FAILURE() << "literal " << testing::PrintToString(std::string(literal)) << ": found "
                    << found.anywhere.test(id) << "/" << found.as_word.test(id) << ", expected " << e.anywhere
                    << "/" << e.as_word << " in " << testing::PrintToString(text.substr(0, 200));
      ++wrong;
    }
  }
  return wrong;
}

TEST(LiteralCensusDifferential, AgreesWithPlainSearchesOverTheCorpus) {
  const std::vector<std::string_view>& literals = gate_like_literals();
  const fenx::LiteralCensus census(literals);
  size_t wrong = 0;
  for (const std::string& text : fenx::testing::all_texts()) {
    wrong += disagreements(census, literals, text);
    if (wrong > 20) break;
  }
  EXPECT_EQ(wrong, 0u);
}

// Each literal at the very start and end, inside a word, between
// underscores, next to bytes outside ASCII, in upper and mixed case, cut
// short by the end of the text and overlapping itself.
std::vector<std::string> edge_texts(const std::vector<std::string_view>& literals) {
  const std::vector<std::pair<std::string, std::string>> surroundings = {
      {"", ""},
      {"x", ""},
      {"", "x"},
      {"_", "_"},
      {" ", " "},
      {"9", "\n"},
      {"\r\n", "9"},
      {"\xC3\xA9", "\xC3\xA9"},
      {"\xE2\x84", "\xAA"},
      {"a\xC5", "\xBF"},
      {"(", ")"},
      {"-", "-"},
  };
  std::vector<std::string> texts;
  for (std::string_view literal : literals) {
    const std::string l(literal);
    std::string upper(l);
    for (char& c : upper) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    std::string mixed = folded(l);
    for (size_t i = 0; i < mixed.size(); i += 2) mixed[i] = upper[i];
    for (const auto& [before, after] : surroundings) {
      for (const std::string& form : {l, upper, mixed, l + l, l.substr(0, l.size() - 1)}) {
        texts.push_back(before + form + after);
      }
    }
    texts.push_back(l.substr(0, l.size() / 2) + l);
    texts.push_back(l + l.substr(l.size() / 2));
  }
  texts.insert(texts.end(), {"====", "=>=", "->->", "!===", "::=", "-----BEGIN-----", "secret_keyapikey",
                             "client_secret-key", "PUBLIC CLASS", "public  class", "aaa3t", "xoxoxb-",
                             "Traceback (most recent call last", "Traceback (most recent call last)."});
  return texts;
}

TEST(LiteralCensusDifferential, AgreesWithPlainSearchesAtTheEdges) {
  const std::vector<std::string_view>& literals = gate_like_literals();
  const fenx::LiteralCensus census(literals);
  size_t wrong = 0;
  for (const std::string& text : edge_texts(literals)) {
    wrong += disagreements(census, literals, text);
    if (wrong > 20) break;
  }
  EXPECT_EQ(wrong, 0u);
}

// A census told which literals are words finds every literal as before and
// marks as words those words only, a colon between digits included; the
// words shared with the plain literals are marked as words.
TEST(LiteralCensusDifferential, LooksForOnlyTheWordsGivenAsWords) {
  const std::vector<std::string_view>& literals = gate_like_literals();
  const std::vector<std::string_view>& words = gate_like_words();
  std::vector<std::string_view> plain;
  for (std::string_view literal : literals) {
    if (std::find(words.begin(), words.end(), literal) == words.end()) plain.push_back(literal);
  }
  plain.insert(plain.end(), {"code", "otp"});
  const fenx::LiteralCensus census(plain, words);
  std::vector<std::string> texts = edge_texts(literals);
  const std::vector<std::string>& corpus = fenx::testing::all_texts();
  texts.insert(texts.end(), corpus.begin(), corpus.end());
  texts.insert(texts.end(), {"12:30:45 code: 1", "a : b :c", "defdef def_ def", "OTP otp_ xotp"});
  size_t wrong = 0;
  for (const std::string& text : texts) {
    wrong += disagreements(census, literals, text, &words);
    if (wrong > 20) break;
  }
  EXPECT_EQ(wrong, 0u);
}

// Long texts are walked in four parts side by side, each starting early by
// the longest literal but one byte. Literals placed so that they end right
// before, at and after each part's start and end must be found as in a
// single walk; the filler bytes occur in no literal, one of them being a
// word byte and the other not.
TEST(LiteralCensusDifferential, FindsLiteralsAcrossThePartsOfALongText) {
  const std::vector<std::string_view>& literals = gate_like_literals();
  const fenx::LiteralCensus census(literals);
  const std::vector<std::string> placed = {
      "Traceback (most recent call last)", "::", ":", "if", "\xE2\x84\xAA", "console.log"};
  const size_t longest = 33;
  size_t wrong = 0;
  for (size_t n : {255u, 256u, 257u, 263u, 300u, 1001u, 4099u}) {
    const size_t part = n / 4;
    std::vector<size_t> edges;
    for (size_t k = 1; k <= 4; ++k) {
      for (size_t edge : {k * part, k * part - (longest - 1)}) {
        for (int d : {-34, -33, -32, -31, -2, -1, 0, 1, 2, 31, 32, 33}) {
          if (static_cast<int>(edge) + d >= 0) edges.push_back(edge + d);
        }
      }
    }
    for (char filler : {'q', '~'}) {
      for (const std::string& literal : placed) {
        for (size_t end : edges) {
          // The literal's last byte lands on `end`.
          if (end + 1 < literal.size() || end >= n) continue;
          std::string text(n, filler);
          text.replace(end + 1 - literal.size(), literal.size(), literal);
          wrong += disagreements(census, literals, text);
          if (wrong > 20) break;
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// The placed literals' occurrences a census lists, against a plain search
// for each of them (ASCII letters without case): the same ends and
// literals, in the order of their ends; and what the census answers of its
// other literals is what it answers without listing.
size_t placed_disagreements(const fenx::LiteralCensus& census, const std::vector<std::string_view>& placed,
                            const std::string& text) {
  std::vector<fenx::LiteralCensus::Placed> listed;
  const fenx::LiteralCensus::Occurrences with = census.found_in(text, &listed);
  const fenx::LiteralCensus::Occurrences without = census.found_in(text);
  size_t wrong = with.anywhere != without.anywhere || with.as_word != without.as_word ? 1 : 0;
  std::vector<std::pair<uint32_t, uint32_t>> expected;
  const std::string haystack = folded(text);
  for (uint32_t k = 0; k < placed.size(); ++k) {
    const std::string needle = folded(placed[k]);
    for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1))
      expected.emplace_back(static_cast<uint32_t>(at + needle.size()), k);
  }
  std::sort(expected.begin(), expected.end());
  std::vector<std::pair<uint32_t, uint32_t>> got;
  for (size_t i = 0; i < listed.size(); ++i) {
    if (i > 0 && listed[i].end < listed[i - 1].end) ++wrong;
    got.emplace_back(listed[i].end, listed[i].literal);
  }
  std::sort(got.begin(), got.end());
  if (got != expected) {
    ADD_FAILURE() << got.size() << " listed, " << expected.size() << " expected in "
                  << testing::PrintToString(text.substr(0, 200));
    ++wrong;
  }
  return wrong;
}

// Placed literals, some of them also gate literals, overlapping each other
// and themselves, listed over the corpus and with every literal's last byte
// on every place around the edges of the parts a long text is walked in.
TEST(LiteralCensusDifferential, ListsEveryOccurrenceOfThePlacedLiterals) {
  const std::vector<std::string_view>& literals = gate_like_literals();
  const std::vector<std::string_view> placed = {"pass",
                                                "password",
                                                "sword",
                                                "ss",
                                                "-us",
                                                "KEY",
                                                "://",
                                                "define",
                                                "\xC5\xBF",
                                                "a",
                                                "Traceback (most recent call last)"};
  const fenx::LiteralCensus census(literals, {"key", "pass"}, placed);
  size_t wrong = 0;
  for (const std::string& text : fenx::testing::all_texts()) {
    wrong += placed_disagreements(census, placed, text);
    if (wrong > 20) break;
  }
  for (size_t n : {255u, 256u, 257u, 263u, 300u, 1001u, 4099u}) {
    const size_t part = n / 4;
    for (size_t k = 1; k <= 4 && wrong <= 20; ++k) {
      for (int d = -40; d <= 40; ++d) {
        for (std::string_view literal : placed) {
          const long end = static_cast<long>(k * part) + d;
          if (end + 1 < static_cast<long>(literal.size()) || end >= static_cast<long>(n)) continue;
          std::string text(n, 'q');
          text.replace(static_cast<size_t>(end) + 1 - literal.size(), literal.size(), literal);
          wrong += placed_disagreements(census, placed, text);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0u);
}

// The disagreements of a census of `storage` over texts made of its
// literals, their pieces and noise.
size_t wrong_with_long_literals(const std::vector<std::string>& storage, const std::string& alphabet,
                                std::mt19937& rng) {
  const std::vector<std::string_view> literals(storage.begin(), storage.end());
  const fenx::LiteralCensus census(literals);
  size_t wrong = 0;
  for (int t = 0; t < 300 && wrong <= 20; ++t) {
    std::string text;
    for (size_t pieces = rng() % 60; pieces > 0; --pieces) {
      const std::string& literal = storage[rng() % storage.size()];
      switch (rng() % 3) {
        case 0:
          text += literal;
          break;
        case 1:
          text += literal.substr(rng() % literal.size());
          break;
        default:
          for (size_t len = rng() % 8; len > 0; --len) text.push_back(alphabet[rng() % alphabet.size()]);
      }
    }
    wrong += disagreements(census, literals, text);
  }
  return wrong;
}

// Sets of many long literals over a small alphabet, searched for in texts
// made of them, their pieces and noise: one that fits the narrow step table
// only with wide grains, and one of more states than any narrow table holds.
TEST(LiteralCensusDifferential, AgreesWithPlainSearchesWithManyLongLiterals) {
  struct Size {
    int literals;
    size_t shortest;
    size_t spread;
  };
  for (const Size size : {Size{220, 1, 40}, Size{700, 100, 20}}) {
    std::mt19937 rng(11);
    const std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEF0123456789_-. :";
    std::vector<std::string> storage;
    for (int i = 0; i < size.literals; ++i) {
      std::string literal;
      for (size_t len = size.shortest + rng() % size.spread; len > 0; --len)
        literal.push_back(alphabet[rng() % alphabet.size()]);
      storage.push_back(literal);
    }
    EXPECT_EQ(wrong_with_long_literals(storage, alphabet, rng), 0u);
  }
}

}  // namespace
