/*
 * Tests the stage A pattern table, validators, trimming and regex engine through their public
 * calls. The first tests check that each named pattern and each code-language row is compiled once
 * and held in one shared object, and that a set of texts matches or fails each pattern as
 * expected. The validator tests check checksums and formats for IBAN, ISBN, Luhn and IP addresses,
 * including inputs that must be rejected. The trim tests cover Unicode white space, invisible
 * format characters and invalid bytes at the ends of a text. The last test compiles every named,
 * language and secret pattern twice, with and without the ASCII fast path, and requires both forms
 * to return the same matches and groups on a set of texts.
 */
#include "stage_a/patterns.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "stage_a/secrets.h"
#include "stage_a/trim.h"
#include "stage_a/validators.h"
#include "util/unicode_space.h"

namespace {

using fenx::named_pattern;
using fenx::PatternName;

TEST(StageAPatterns, EveryNamedPatternAndLanguageRowCompilesOnceAndIsShared) {
  // The loop treats PatternName as numbered from 0 through STACK_TRACE, so a name placed after
  // STACK_TRACE would go unchecked here and in the byte-mode test below.
  for (int i = 0; i <= static_cast<int>(PatternName::STACK_TRACE); ++i) {
    auto name = static_cast<PatternName>(i);
    // Equal addresses show that named_pattern hands back a reference to one stored regex, not a
    // new compile on each call.
    EXPECT_EQ(&named_pattern(name), &named_pattern(name));
    EXPECT_EQ(named_pattern(name).pattern(), named_pattern_text(name));
  }
  const auto& languages = fenx::CODE_LANGUAGES();
  // ASSERT stops the test here, so the loop below never indexes kCodeLanguageNames past its end.
  ASSERT_EQ(languages.size(), fenx::kCodeLanguageNames.size());
  size_t patterns = 0;
  for (size_t i = 0; i < languages.size(); ++i) {
    EXPECT_EQ(languages[i].name, fenx::kCodeLanguageNames[i]);
    patterns += languages[i].patterns.size();
  }
  // The total number of patterns across all languages; adding or removing a language pattern means
  // changing this count.
  EXPECT_EQ(patterns, 53u);
  EXPECT_EQ(&fenx::CODE_LANGUAGES(), &languages);
}

TEST(StageAPatterns, EdgeCases) {
  struct Case {
    PatternName name;
    std::string text;
    bool matches;
  };
  // is_match reports whether the pattern matches the text; anchoring comes from the pattern
  // itself, as URL_WHOLE and URL_WEB show on the same text.
  const Case cases[] = {
      {PatternName::URL_WHOLE, "https://example.com/a?b=c", true},
      {PatternName::URL_WHOLE, "see https://example.com", false},
      {PatternName::URL_WEB, "see https://example.com", true},
      {PatternName::URL_WHOLE, "https://example.com\n", false},  // `$` only at the very end
      {PatternName::STACK_TRACE, "oops\nthread 'main' panicked at src/main.rs:2:5", true},
      {PatternName::STACK_TRACE, "x\nTraceback (most recent call last):\n  File \"a.py\"", true},
      {PatternName::STACK_TRACE, "    at Foo.bar(Foo.java:3)", true},
      {PatternName::STACK_TRACE, "Exception\n    at Foo.bar(Foo.java:3)", false},
      {PatternName::LOG_LEVEL, "an error occurred", false},
      {PatternName::LOG_LEVEL, "[WARNING] disk", true},
      {PatternName::SYSLOG_TIMESTAMP_LINE, "Jan  5 10:01:02 host sshd", true},
      {PatternName::OTP_CONTEXT, "Your LOGIN CODE: 4821", true},
      {PatternName::OTP_CONTEXT, "passcode is 12345678", true},
      {PatternName::TRACKING_CONTEXT, "Tracking number: 123456789012", true},
      {PatternName::WINDOWS_PATH, "C:\\Temp\\a.txt", true},
      {PatternName::WINDOWS_PATH, "\\\\server\\share", true},
      {PatternName::WINDOWS_PATH, "C:\\a|b", false},
      {PatternName::UNIX_PATH, "~ /notes", false},
      {PatternName::MD_HEADING, "text\n## Title", true},
      {PatternName::TODO_LINE, "  # To-Do list", true},
      {PatternName::GEO_PAIR, "\u0664\u0668.1, 2.3", true},  // Unicode digits match `\d`
  };
  for (const Case& c : cases) {
    EXPECT_EQ(named_pattern(c.name).is_match(c.text), c.matches)
        << named_pattern_text(c.name) << " on " << c.text;
  }
}

// Blanks between groups are ignored, but lower-case letters, a four-character input and an empty
// input fail.
TEST(StageAValidators, Iban) {
  EXPECT_TRUE(fenx::iban_valid("GB82 WEST 1234 5698 7654 32"));
  EXPECT_TRUE(fenx::iban_valid("GB82WEST12345698765432"));
  // The blank after the check digits is a no-break space, not an ASCII blank.
  EXPECT_TRUE(fenx::iban_valid("DE89\u00a03704 0044 0532 0130 00"));  // any Unicode white space
  EXPECT_FALSE(fenx::iban_valid("GB82 WEST 1234 5698 7654 33"));
  EXPECT_FALSE(fenx::iban_valid("gb82west12345698765432"));
  EXPECT_FALSE(fenx::iban_valid("GB82"));
  EXPECT_FALSE(fenx::iban_valid(""));
  // Countries whose banks use the format before joining the registry.
  EXPECT_TRUE(fenx::iban_valid("SN08 SN01 0015 2000 0485 0000 3035"));
  EXPECT_TRUE(fenx::iban_valid("DZ58 0002 1000 0111 3000 0005 70"));
  // The same mod-97 check under a code that issues no IBANs: a creditor
  // reference, a code of no country.
  EXPECT_FALSE(fenx::iban_valid("RF18 5390 0754 7034"));
  EXPECT_FALSE(fenx::iban_valid("QQ33 3704 0044 0532 0130 00"));
}

TEST(StageAValidators, Isbn) {
  // Prefix, blank and hyphens are dropped before the 13-digit check.
  EXPECT_TRUE(fenx::isbn_valid("ISBN 978-0-306-40615-7"));
  EXPECT_TRUE(fenx::isbn_valid("0-306-40615-2"));
  // The prefix is accepted in lower case with no blank, but the mixed case two lines down is
  // rejected.
  EXPECT_TRUE(fenx::isbn_valid("isbn0306406152"));
  // X is accepted only as the final ISBN-10 check digit: it fails where the sum needs another
  // digit and in the first position.
  EXPECT_TRUE(fenx::isbn_valid("080442957X"));
  EXPECT_FALSE(fenx::isbn_valid("978-0-306-40615-8"));
  EXPECT_FALSE(fenx::isbn_valid("9770306406158"));  // EAN-13 holds, prefix 977
  EXPECT_FALSE(fenx::isbn_valid("030640615X"));
  EXPECT_FALSE(fenx::isbn_valid("IsBN0306406152"));
  EXPECT_FALSE(fenx::isbn_valid("X306406152"));
  EXPECT_FALSE(fenx::isbn_valid("ISB"));
}

TEST(StageAValidators, LuhnAndDigits) {
  EXPECT_TRUE(fenx::luhn_valid("4111111111111111"));
  EXPECT_FALSE(fenx::luhn_valid("4111111111111112"));
  // A worked Luhn sum: from the right, doubling every second digit (1, 8, 3, 2, 9 become 2, 7, 6,
  // 4, 9 after summing the digits of 16 and 18) gives 28, the rest give 42, and the total of 70 is
  // a multiple of 10.
  EXPECT_TRUE(fenx::luhn_valid("79927398713"));
  // Only ASCII digits survive, so the hyphen, blank, non-ASCII digit and x are dropped, leaving
  // ten digits.
  EXPECT_EQ(fenx::digits_of("4111-1111 \u0663x11"), "4111111111");
}

TEST(StageAValidators, IpAddresses) {
  // Accepted forms: dotted quads, full and compressed IPv6, and IPv6 ending in a dotted quad.
  const char* addresses[] = {"192.168.0.1",
                             "0.0.0.0",
                             "255.255.255.255",
                             "::1",
                             "::",
                             "2001:db8::8a2e:370:7334",
                             "1:2:3:4:5:6:7:8",
                             "::ffff:192.0.2.1",
                             "1:2:3:4:5:6:1.2.3.4",
                             "fe80::",
                             "1::2:3.4.5.6"};
  for (const char* text : addresses) EXPECT_TRUE(fenx::is_ip_address(text)) << text;
  // Rejected forms: a bare number, an octet with a leading zero or over 255, brackets, a trailing
  // blank, a zone index, a prefix length, a port, two "::", too few or too many groups, a group of
  // five hex digits, an incomplete dotted tail, and the empty string.
  const char* not_addresses[] = {"123456",
                                 "192.168.00.1",
                                 "256.1.1.1",
                                 "1.2.3",
                                 "[::1]",
                                 "1.2.3.4 ",
                                 "1.2.3.4.5",
                                 "1:2:3:4:5:6:7",
                                 "1:2:3:4:5:6:7:8:9",
                                 "1::2::3",
                                 ":::",
                                 "12345::",
                                 "fe80::1%eth0",
                                 "::1/128",
                                 "1.2.3.4:80",
                                 "1:2:3:4:5:6:7::8:9",
                                 "::1.2.3",
                                 "",
                                 "1:2:3:4:5:6:7:1.2.3.4"};
  for (const char* text : not_addresses) EXPECT_FALSE(fenx::is_ip_address(text)) << text;
}

}  // namespace

namespace {

TEST(StageATrim, TrimsUnicodeSpaceAtTheEndsOnly) {
  // Tab, ideographic space, no-break space and line feed go from the ends; the blank inside stays.
  EXPECT_EQ(fenx::trim_text(" \t\u3000a b\u00a0\n"), "a b");
  // A text made only of separators trims to the empty string.
  EXPECT_EQ(fenx::trim_text("\u2028\u2029"), "");
  EXPECT_EQ(fenx::trim_text("x\u0085"), "x");
  EXPECT_EQ(fenx::trim_text("  caf\u00e9  "), "caf\u00e9");
  // Invalid bytes stop the trimming where they stand.
  EXPECT_EQ(fenx::trim_text(" \xff a \x80 "), "\xff a \x80");
  EXPECT_EQ(fenx::trim_text(""), "");
}

TEST(StageATrim, AsciiEdgesAreTrimmedWhenWhiteSpaceOnly) {
  // Of the ASCII bytes only tab, line feed, vertical tab, form feed,
  // carriage return and the blank are white space; the other controls and
  // DEL stay, at either end, and a wide space at the other end goes all the
  // same.
  for (int b = 0; b < 0x80; ++b) {
    const char c = static_cast<char>(b);
    // Tab through carriage return are the bytes 9 to 13; with the blank they make the six ASCII
    // white-space bytes.
    const bool space = (b >= '\t' && b <= '\r') || b == ' ';
    const std::string both = std::string(1, c) + "x" + std::string(1, c);
    EXPECT_EQ(fenx::trim_text(both), space ? "x" : both) << b;
    // The ideographic space on the right is always trimmed, so only the class of the first byte
    // decides the result; the next case mirrors this with a no-break space on the left.
    const std::string left = std::string(1, c) + "x\u3000";
    EXPECT_EQ(fenx::trim_text(left), space ? "x" : std::string(1, c) + "x") << b;
    const std::string right = "\u00a0x" + std::string(1, c);
    EXPECT_EQ(fenx::trim_text(right), space ? "x" : "x" + std::string(1, c)) << b;
  }
  EXPECT_EQ(fenx::trim_text("a"), "a");
  EXPECT_EQ(fenx::trim_text("  \t\u3000 \u2003\nx y \u00a0 \r\n\u3000\t"), "x y");
  // The truncated multi-byte sequences are invalid, so the ends stop at them, but the ASCII white
  // space outside them still goes.
  EXPECT_EQ(fenx::trim_text("\n\n\xc3 x\xe3\x80 "), "\xc3 x\xe3\x80");
  EXPECT_EQ(fenx::trim_text("a \u2003 b"), "a \u2003 b");
}

// What copying leaves around a text: a byte-order mark (also behind a blank
// or doubled), zero-width spaces and joiners, direction marks of right-to-
// left chat programs, a soft hyphen; mixed with white space at either end.
// Inside the text they stay.
TEST(StageATrim, TrimsInvisibleFormatCharactersBesideWhiteSpace) {
  struct Case {
    const char* text;
    const char* trimmed;
  };
  const Case cases[] = {
      {"\uFEFFhttps://example.com/", "https://example.com/"},
      {" \uFEFF\t{\"a\": 1}\n\uFEFF", "{\"a\": 1}"},
      {"\uFEFF\uFEFF482913", "482913"},
      {"\u200B482913\u200B", "482913"},
      {"\u200D\u200Cdef f():\n    pass\u2060", "def f():\n    pass"},
      {"\u200F\u202B\u05E9\u05DC\u05D5\u05DD\u202C\u200E", "\u05E9\u05DC\u05D5\u05DD"},
      {"\u00A0\u3000\u00ADa\u00A0\u202F", "a"},
      {"\u2066x\u2069\u061C", "x"},
      {"a\u200Bb", "a\u200Bb"},
      {"\u200B \u200B", ""},
      // An emoji sequence keeps its joiner; only one at an end goes.
      {"\U0001F469\u200D\U0001F4BB\u200D", "\U0001F469\u200D\U0001F4BB"},
  };
  // On failure the message shows the input text.
  for (const Case& c : cases) EXPECT_EQ(fenx::trim_text(c.text), c.trimmed) << c.text;
}

}  // namespace

namespace {

// On an all-ASCII text the engine runs ASCII patterns in byte mode; every
// named and language pattern must find exactly what the Unicode mode finds.
TEST(StageAPatterns, ByteModeFindsWhatUnicodeModeFinds) {
  // Corpus files that are not valid UTF-8 are skipped; only valid UTF-8 texts are compared.
  std::vector<std::string> texts;
  for (const auto& entry : std::filesystem::directory_iterator(FENX_TEST_DATA_DIR "/stage_a_fuzz_corpus")) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    if (fenx::is_valid_utf8(bytes.str())) texts.push_back(bytes.str());
  }
  // A fixed text with line breaks, mixed case and the control bytes 0x01 and 0x7f is added, so the
  // comparison runs even when the corpus directory yields no texts.
  texts.push_back("Your LOGIN code: 4821\nK kelvin s\nselect a\nfrom b\n\x01\x7f");
  std::vector<std::string> patterns;
  for (int i = 0; i <= static_cast<int>(PatternName::STACK_TRACE); ++i) {
    patterns.emplace_back(named_pattern_text(static_cast<PatternName>(i)));
  }
  for (const auto& language : fenx::CODE_LANGUAGES()) {
    for (const auto& p : language.patterns) patterns.push_back(p.pattern());
  }
  // Secret detector patterns are compared in the same way as the named and language patterns.
  for (const auto& row : fenx::SECRET_DETECTORS()) patterns.push_back(row.pattern.pattern());
  fenx::RegexOptions unicode_only;
  // The two compilations differ only in this option, so any difference in results comes from the
  // ASCII fast path.
  unicode_only.ascii_fast_path = false;
  for (const std::string& pattern : patterns) {
    // value() is taken directly, so the test depends on every listed pattern compiling under both
    // options.
    auto fast = fenx::Regex::compile(pattern).value();
    auto slow = fenx::Regex::compile(pattern, unicode_only).value();
    for (const std::string& text : texts) {
      auto a = fast.find_all(text);
      auto b = slow.find_all(text);
      // ASSERT stops before the loop indexes b past its size when the match counts differ.
      ASSERT_EQ(a.size(), b.size()) << pattern << " on " << text;
      for (size_t k = 0; k < a.size(); ++k) {
        EXPECT_EQ(a[k].span(), b[k].span()) << pattern << " on " << text;
        // Capture groups 1 through kKeptGroups are compared too, because equal spans can still
        // hide different groups.
        for (size_t g = 1; g <= fenx::RegexMatch::kKeptGroups; ++g) EXPECT_EQ(a[k].group(g), b[k].group(g));
      }
    }
  }
}

}  // namespace
