#include "stage_a/pii_scanners.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "differential_corpus.h"
#include "stage_a/email_scanner.h"
#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/text_scan.h"
#include "util/regex_engine.h"

namespace {

using fenx::Span;

const fenx::Regex& detector_pattern(std::string_view text) {
  for (const fenx::Regex* p : fenx::pii_detector_patterns())
    if (p->pattern() == text) return *p;
  ADD_FAILURE() << "no detector pattern " << text;
  return *fenx::pii_detector_patterns().front();
}

constexpr std::string_view kPhone = R"(\+?\(?\d[\d\s().-]{6,17}\d)";
constexpr std::string_view kSsn = R"(\b\d{3}-\d{2}-\d{4}\b)";
constexpr std::string_view kIpv4 = R"(\b(?:\d{1,3}\.){3}\d{1,3}\b)";
constexpr std::string_view kSlashedPhone = R"((?<![\w/.])0\d{1,5}/\d+(?:[ -]\d+)*)";
constexpr std::string_view kCard = R"(\b(?:\d[ -]?){13,19}\b)";
constexpr std::string_view kIban =
    R"(\b[A-Z]{2}\d{2}(?:[A-Z0-9]{10,30}|(?:[ ][A-Z0-9]{4}){2,7}(?:[ ][A-Z0-9]{1,3})?)\b)";
constexpr std::string_view kEmail =
    R"([A-Za-z0-9._%+-]+(?:'[A-Za-z0-9._%+-]+)*@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)*\.[A-Za-z]{2,})";

// The same pattern in the engine's Unicode mode, as a second reference.
fenx::Regex unicode_mode(std::string_view pattern) {
  fenx::RegexOptions options;
  options.ascii_fast_path = false;
  return fenx::Regex::compile(pattern, options).value();
}

std::vector<Span> pattern_spans(const fenx::Regex& pattern, const std::string& text) {
  std::vector<Span> spans;
  pattern.for_each(text, [&](const fenx::RegexMatch& m) {
    spans.push_back(m.span());
    return true;
  });
  return spans;
}

template <class Next>
std::vector<Span> scanned_spans(Next next, const std::string& text) {
  std::vector<Span> spans;
  fenx::for_each_scanned(text, next, [&](Span span) {
    spans.push_back(span);
    return true;
  });
  return spans;
}

bool is_ascii(const std::string& text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// The corpus texts that are ASCII, and of the others an ASCII copy in which
// each byte above ASCII became one of the characters the patterns care about.
std::vector<std::string> ascii_corpus() {
  static constexpr std::string_view kStandIns = "7 .-(+\n)x_";
  std::vector<std::string> out;
  for (std::string text : fenx::testing::all_texts()) {
    for (char& c : text) {
      auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x80) c = kStandIns[byte % kStandIns.size()];
    }
    out.push_back(std::move(text));
  }
  return out;
}

// Short random texts strung together from pieces that decide these patterns.
std::vector<std::string> random_texts(const std::vector<std::string_view>& pieces, size_t count,
                                      size_t max_pieces) {
  std::mt19937 rng(20261215);
  std::vector<std::string> out;
  for (size_t i = 0; i < count; ++i) {
    std::string text;
    for (size_t n = rng() % (max_pieces + 1); n > 0; --n) text += pieces[rng() % pieces.size()];
    out.push_back(std::move(text));
  }
  return out;
}

// Each seed behind every offset up to two blocks of the fast byte search,
// after fillers of blanks, hyphens or letters.
std::vector<std::string> shifted(std::vector<std::string> texts, const std::vector<std::string>& seeds) {
  static constexpr std::string_view kFillers = " -x";
  for (const std::string& seed : seeds) {
    for (size_t offset = 0; offset <= 34; ++offset) {
      char filler = kFillers[offset % kFillers.size()];
      texts.push_back(std::string(offset, filler) + seed + std::string(offset % 5, filler));
    }
  }
  return texts;
}

struct ScannerCase {
  std::string_view pattern;
  std::optional<Span> (*next)(std::string_view, size_t);
  std::vector<std::string> edges;
  std::vector<std::string_view> pieces;
};

const std::vector<ScannerCase>& scanner_cases() {
  static const std::vector<ScannerCase> cases = {
      {kPhone,
       fenx::next_phone_match,
       shifted(
           {
               "1234567",
               "12345678",
               "1234567890123456789",
               "12345678901234567890",
               std::string(50, '7'),
               "1" + std::string(17, ' ') + "2",
               "1" + std::string(18, ' ') + "2",
               "1" + std::string(16, '.') + "23",
               "1------2",
               "1-------2",
               "1((((((((2",
               "1))))))))2",
               "+12345678",
               "(12345678",
               "+(12345678",
               "(+12345678",
               "++12345678",
               "((12345678",
               "+(+12345678",
               "+((12345678",
               "+ 12345678",
               "+(1 . . . . . . .",
               "+(1234567",
               "call +1 (555) 123-4567.",
               "+44 20 7946 0958",
               "tel 123\r\n4567 89\r\n",
               "1\t2\v3\f4\r5\n6 7 8 9",
               "a12345678b",
               "x1234567890123456789012y",
               "12.34.56.78",
               "2024-01-15 10:11:12",
               "v1.2.3.4.5.6.7.8",
               "(555)123-4567(555)123-4567",
               "1 2 3 4 5 6 7 8 9 0",
               "+",
               "(",
               "+(",
               "9",
           },
           {"+1 (555) 123-4567", "12345678", "1234567", "1      2", "1(    )2", "1\t\v\f\r -.2",
            "1\t\v\f\r -x2"}),
       {"0", "1", "2", "3", "4", "5", "6",  "7",    "8", "9", "12", "555", "+1 (555) 123-4567",
        " ", "+", "(", ")", ".", "-", "\t", "\r\n", "a", "_", "/"}},
      {kSsn,
       fenx::next_ssn_match,
       shifted(
           {
               "123-45-6789",
               "a123-45-6789",
               "_123-45-6789",
               "123-45-6789_",
               "123-45-67890",
               "1123-45-6789",
               "123-45-6789-",
               "-123-45-6789",
               "123-45-678",
               "123-456-789",
               "12-345-6789",
               "123-45-6789123-45-6789",
               "123-45-6789 123-45-6789",
               "123-45-6789-123-45-6789",
               "123--45-6789",
               "ssn: 123-45-6789.",
               "---",
               "12-",
               "x-45-6789 123-4x-6789 123-45-678x",
           },
           {"123-45-6789", "123-45-6789-123-45-6789", "12-45-6789"}),
       {"123-45-6789", "123-45-", "45-6789", "123", "45", "6789", "1", "-", " ", "a", "_", "."}},
      {kIpv4,
       fenx::next_ipv4_match,
       shifted(
           {
               "1.2.3.4",
               "10.0.0.1",
               "255.255.255.255",
               "1234.5.6.7",
               "1.2.3.4567",
               "1.2.3.4.5",
               "1.2.3.4.5.6.7.8",
               "a1.2.3.4",
               "_1.2.3.4",
               "1.2.3.4a",
               "1.2.3.4_",
               "1.2.3.4-",
               "-1.2.3.4.",
               "1..2.3.4",
               "1.2..3.4",
               "1.2.3.",
               ".1.2.3.4",
               "1.2.3 .4",
               "12.345.6789.1 12.34.56.78",
               "v1.2.3.4 and 999.999.999.999.",
               "1.2.3.4a 5.6.7.8",
               "0.0.0.0:8080/x",
               "....",
               "1.",
           },
           {"10.0.0.1", "1.2.3.4.5", "1234.5.6.7 1.2.3.4"}),
       {"1", "12", "123", "1234", "0", "9", ".", "..", "1.", "12.", "1.2.3.4", "10.0.", "0.1", " ", "a", "_",
        "-", ":", "/"}},
      {kSlashedPhone,
       fenx::next_slashed_phone_match,
       shifted(
           {
               "030/1234567",  "0711/123456-78", "011/123-4567",      "01/2345-678",  "089 / 123456",
               "0/1234567",    "0123456/789",    "01234567/89",       "10/123456",    "a030/1234567",
               "_030/1234567", "/030/1234567",   ".030/1234567",      "-030/1234567", "030//1234567",
               "030/",         "030/ 123",       "030/12 34 56 78 9", "030/12--34",   "030/12- 34",
               "030/12 -34",   "01/02/2024",     "2024/01/02",        "00/123",       "0030/1234567/0301234",
               "030/123-",     "030/123 ",
           },
           {"030/1234567", "0711/123456-78 99", "01/06/2026"}),
       {"0", "1", "030/", "0711/", "01/", "030", "12", "123456", "/", "/1", " ", "-", " 1", "-12", ".", "a",
        "_", ":", "("}},
      {kCard,
       fenx::next_card_match,
       shifted(
           {
               "4111111111111111",
               "4111 1111 1111 1111",
               "4111-1111-1111-1111",
               "4111 1111 1111 1111 ",
               "4111 1111 1111 1111 x",
               "4111 1111 1111 1111 12/25",
               "4111 1111 1111 1111-",
               "4111 1111 1111 1111-a",
               "1234567890123",
               "123456789012",
               "1234567890123456789",
               "12345678901234567890",
               "1 2 3 4 5 6 7 8 9 0 1 2 3",
               "1 2 3 4 5 6 7 8 9 0 1 2",
               "1 2 3 4 5 6 7 8 9 0 1 2 3 4 5 6 7 8 9 0 1 2",
               "1-2-3-4-5-6-7-8-9-0-1-2-3-",
               "1234  5678 9012 3456",
               "1234 -5678 9012 3456",
               "a4111111111111111",
               "_4111111111111111",
               "4111111111111111_",
               "4111111111111111a",
               "x 4111111111111111 y",
               "4111111111111111 4111111111111111",
               "4111111111111111-4111111111111111",
               "DE89 3704 0044 0532 0130 00",
               "1234567890123 ",
               "(1234567890123)",
               "-",
               "1",
           },
           {"4111 1111 1111 1111", "1234567890123", "1 2 3 4 5 6 7 8 9 0 1 2 3 4",
            "12345678901234567890123"}),
       {"0", "1", "9", "12", "1234", "4111", " ", "-", "  ", "--", "a", "_", ".", "/", "4111 1111 1111 1111",
        "x"}},
      {kIban,
       fenx::next_iban_match,
       shifted(
           {
               "DE89370400440532013000",
               "DE89 3704 0044 0532 0130 00",
               "DE89 3704 0044 0532 0130 00 BIC GENODEF1",
               "DE89 3704 0044 0532 0130 0",
               "DE89 3704 0044 0532 0130",
               "DE89 3704 0044 0532 0130 ABCD",
               "DE89 3704",
               "DE89 3704 0044",
               "DE89 3704 0044 x",
               "DE89 3704 0044 0",
               "DE89 3704 0044 00a",
               "DE89 3704 0044 0000a",
               "GB82 WEST 1234 5698 7654 32",
               "GB82WEST12345698765432",
               "GB82WEST12345698765432x",
               "GB82WEST12345698765432_",
               "GB82WEST123",
               "GB82WEST1",
               "FR14 2004 1010 0505 0001 3M02 606",
               "AB12" + std::string(30, '7'),
               "AB12" + std::string(31, '7'),
               "AB12" + std::string(29, 'Z') + "a",
               "AB12 1111 2222 3333 4444 5555 6666 7777 8888",
               "AB12 1111 2222 3333 4444 5555 6666 7777 8",
               "AB12 1111 2222 3333 4444 5555 6666 7777 88888",
               "xDE89370400440532013000",
               "_DE89370400440532013000",
               "1DE89370400440532013000",
               "D E89370400440532013000",
               "DEE89370400440532013000",
               "De89370400440532013000",
               "DE8937040044053201300",
               "DE8",
               "DE89",
               "DE89 ",
           },
           {"DE89 3704 0044 0532 0130 00", "GB82WEST12345698765432", "AB12 1111 2222 333"}),
       {"DE",
        "GB",
        "AB",
        "89",
        "12",
        "D",
        "E",
        "Z",
        "0",
        "1",
        "1111",
        "WEST",
        " ",
        "  ",
        "a",
        "_",
        "-",
        ".",
        "DE89 3704 ",
        "0044 ",
        "00",
        "7",
        "DE89370400440532013000",
        "DE89 3704 0044 0532",
        "GB82WEST1234"}},
      {kEmail,
       fenx::next_email_match,
       shifted(
           {
               "a@b.co",
               "a@b.c",
               "a@b.co1",
               "a@b.c0m",
               "a@b-c.de-f.gh",
               "a@b..cd",
               "a@.cd",
               "@b.cd",
               "a.@b.cd",
               "a@b.cd.",
               "a@b.cd.e",
               "a@b.c.de",
               "a@b.cd.e1.f",
               "x@y@z.org",
               "mailto:ann@example.com, ftp://x.org/a@b",
               "user+tag%x@sub.example.org.",
               "a@b.co@c.de",
               "a@@b.cd",
               "--@--.--",
               "1@2.3ab",
               "o'brien@example.ie",
               "'anna@example.org'",
               "anna'@example.org",
               "a''b@example.org",
               "a'b'c@example.org",
               "'a'b@example.org",
               "x 'o'@b.cd",
               "d'@b.cd",
               "l'adresse:d'angelo@mail.example.it",
           },
           {"ann@example.com", "a@b.cd.ef", "x@y@z.org"}),
       {"a", "B", "0",  ".",  "_", "%", "+",   "-",   "@",    "x.y",      "co", "com", "c",
        "1", " ", "@@", "..", ":", "/", "a@b", ".co", "b.cd", "ab@cd.ef", "'",  "a'b", "''"}},
  };
  return cases;
}

TEST(PiiScanners, FindTheMatchesOfTheirPatterns) {
  const std::vector<std::string> corpus = ascii_corpus();
  for (const ScannerCase& c : scanner_cases()) {
    const fenx::Regex& pattern = detector_pattern(c.pattern);
    const fenx::Regex unicode = unicode_mode(c.pattern);
    std::vector<std::string> texts = corpus;
    texts.insert(texts.end(), c.edges.begin(), c.edges.end());
    for (std::string& text : random_texts(c.pieces, 20000, 30)) texts.push_back(std::move(text));
    size_t found = 0;
    for (const std::string& text : texts) {
      ASSERT_TRUE(is_ascii(text));
      std::vector<Span> expected = pattern_spans(pattern, text);
      ASSERT_EQ(scanned_spans(c.next, text), expected) << c.pattern << " on " << testing::PrintToString(text);
      ASSERT_EQ(pattern_spans(unicode, text), expected)
          << c.pattern << " on " << testing::PrintToString(text);
      found += expected.size();
    }
    // The texts must exercise the scanner, not only agree on finding nothing.
    EXPECT_GT(found, 1000u) << c.pattern;
  }
}

// Characters outside ASCII of each class the patterns ask about: a digit
// (ARABIC-INDIC DIGIT FOUR, FULLWIDTH DIGIT ONE), white space (EM SPACE,
// NO-BREAK SPACE, LINE SEPARATOR), letters of several scripts, a symbol and
// an emoji.
const std::vector<std::string_view> kWidePieces = {
    "\xD9\xA4", "\xEF\xBC\x91", "\xE2\x80\x83", "\xC2\xA0",     "\xE2\x80\xA8",    "\xC3\xA9",
    "\xD0\xB6", "\xCE\xBB",     "\xE4\xB8\xAD", "\xE2\x80\xA2", "\xF0\x9F\x98\x80"};

// On the narrowed form of a text outside ASCII, the scanners find the
// pattern's matches on the text itself, offsets mapped back.
TEST(PiiScanners, FindTheMatchesOfTheirPatternsOnNarrowedTexts) {
  for (const ScannerCase& c : scanner_cases()) {
    const fenx::Regex& pattern = detector_pattern(c.pattern);
    std::vector<std::string_view> pieces = c.pieces;
    pieces.insert(pieces.end(), kWidePieces.begin(), kWidePieces.end());
    std::vector<std::string> texts = fenx::testing::all_texts();
    for (const std::string& edge : c.edges) {
      for (std::string_view wide : kWidePieces) {
        texts.push_back(std::string(wide) + edge);
        texts.push_back(edge + std::string(wide));
        texts.push_back(edge.substr(0, edge.size() / 2) + std::string(wide) + edge.substr(edge.size() / 2));
      }
    }
    for (std::string& text : random_texts(pieces, 20000, 30)) texts.push_back(std::move(text));
    size_t found = 0;
    size_t narrowed = 0;
    for (const std::string& text : texts) {
      const fenx::RegexSubject subject = fenx::RegexSubject::narrowed(text, false);
      const std::optional<fenx::RegexSubject::NarrowPart> narrow = subject.narrow_part();
      if (is_ascii(text) || !narrow) continue;
      ++narrowed;
      std::vector<Span> scanned;
      fenx::for_each_scanned(narrow->bytes(), c.next, [&](Span span) {
        scanned.push_back(Span{narrow->subject_offset(span.start), narrow->subject_offset(span.end)});
        return true;
      });
      std::vector<Span> expected = pattern_spans(pattern, text);
      ASSERT_EQ(scanned, expected) << c.pattern << " on " << testing::PrintToString(text);
      found += expected.size();
    }
    EXPECT_GT(narrowed, 10000u) << c.pattern;
    EXPECT_GT(found, 1000u) << c.pattern;
  }
}

// A scan that starts inside a text still sees the characters before it, as
// the pattern's search does.
TEST(PiiScanners, StartInsideATextAsThePatternDoes) {
  for (const ScannerCase& c : scanner_cases()) {
    const fenx::Regex& pattern = detector_pattern(c.pattern);
    for (const std::string& text : c.edges) {
      for (size_t from = 0; from <= text.size(); ++from) {
        std::optional<fenx::RegexMatch> m = pattern.find(text, from);
        std::optional<Span> expected = m ? std::optional<Span>(m->span()) : std::nullopt;
        ASSERT_EQ(c.next(text, from), expected) << c.pattern << " from " << from << " in " << text;
      }
    }
  }
}

// The SSN search is skipped where the phone pattern's gate is closed, which
// is sound only because the phone pattern matches every SSN.
TEST(PiiScanners, EverySsnIsAlsoAPhoneMatch) {
  const fenx::Regex& ssn = detector_pattern(kSsn);
  const fenx::Regex& phone = detector_pattern(kPhone);
  std::vector<std::string> texts = fenx::testing::all_texts();
  const ScannerCase& ssn_case = scanner_cases()[1];
  texts.insert(texts.end(), ssn_case.edges.begin(), ssn_case.edges.end());
  for (std::string& text : random_texts(ssn_case.pieces, 3000, 30)) texts.push_back(std::move(text));
  size_t checked = 0;
  for (const std::string& text : texts) {
    ssn.for_each(text, [&](const fenx::RegexMatch& m) {
      EXPECT_TRUE(phone.is_match(m.span().of(text))) << testing::PrintToString(text);
      ++checked;
      return true;
    });
  }
  EXPECT_GT(checked, 100u);
}

TEST(PiiScanners, WholeDateAnswersAsThePattern) {
  const fenx::Regex& date = fenx::named_pattern(fenx::PatternName::DATE_WHOLE);
  const fenx::Regex& phone = detector_pattern(kPhone);
  std::vector<std::string> texts = {"2024-01-15",  "15.01.2024",  "1/2/2024",   "2024/1/2",    "2024-1-2",
                                    "2024-01-150", "12024-01-15", "20-01-15",   "2024--01-15", "2024-01-",
                                    "-2024-01-15", "2024-01-15-", "1.2.3",      "12.12.12.12", "",
                                    "1-1-1111",    "111-1-1111",  "1111-111-1", "1111.1/1"};
  for (std::string& text : random_texts({"0", "1", "2", "9", "12", "2024", "-", "/", "."}, 20000, 8)) {
    texts.push_back(std::move(text));
  }
  // Every phone match of the corpus, which is what the date test is asked about.
  for (const std::string& text : ascii_corpus()) {
    phone.for_each(text, [&](const fenx::RegexMatch& m) {
      texts.emplace_back(m.span().of(text));
      return true;
    });
  }
  size_t dates = 0;
  for (const std::string& text : texts) {
    ASSERT_EQ(fenx::is_whole_date(text), date.is_match(text)) << testing::PrintToString(text);
    dates += fenx::is_whole_date(text);
  }
  EXPECT_GT(dates, 100u);
}

TEST(PiiScanners, TrimAsciiSpaceTrimsAsUnicodeTrimmingDoesOnAscii) {
  const std::vector<std::pair<std::string, std::string>> cases = {{"", ""},
                                                                  {" \t\n\v\f\r", ""},
                                                                  {" a b ", "a b"},
                                                                  {"\r\n12\r\n", "12"},
                                                                  {"\x1f"
                                                                   "a\x1c",
                                                                   "\x1f"
                                                                   "a\x1c"}};
  for (const auto& [text, trimmed] : cases) EXPECT_EQ(fenx::trim_ascii_space(text), trimmed) << text;
}

using fenx::testing::entity_rows;

TEST(PiiScanners, DetectPiiFindsTheSameWithAndWithoutThem) {
  std::vector<std::string> texts = fenx::testing::all_texts();
  for (const std::string& text : ascii_corpus()) texts.push_back(text);
  for (const ScannerCase& c : scanner_cases()) {
    texts.insert(texts.end(), c.edges.begin(), c.edges.end());
    for (std::string& text : random_texts(c.pieces, 3000, 30)) texts.push_back(std::move(text));
  }
  // A character outside ASCII right before or after a match sends the text
  // down the pattern path; both must agree there too.
  for (std::string text :
       {"\xC3\xA9"
        "123-45-6789",
        "123-45-6789\xC3\xA9", "\xE2\x80\x83+1 (555) 123-4567", "+1 (555) 123-4567\xC2\xA0",
        "\xD9\xA4 12345678", "SSN 123-45-6789 \xE2\x80\xA2"}) {
    texts.push_back(text);
  }
  size_t phones = 0;
  size_t ssns = 0;
  for (const std::string& text : texts) {
    fenx::TextScan scan(text);
    // Every pattern searched, with no gate and no scanner: the plain path.
    fenx::TextScan plain(text, fenx::PatternGates::skipped);
    std::vector<std::string> fast = entity_rows(fenx::detect_pii(scan));
    ASSERT_EQ(fast, entity_rows(fenx::detect_pii(plain, fenx::PiiScanners::skipped)))
        << testing::PrintToString(text.substr(0, 200));
    for (const std::string& row : fast) {
      phones += row.rfind("PHONE", 0) == 0;
      ssns += row.rfind("US_SSN", 0) == 0;
    }
  }
  EXPECT_GT(phones, 100u);
  EXPECT_GT(ssns, 100u);
}

}  // namespace
