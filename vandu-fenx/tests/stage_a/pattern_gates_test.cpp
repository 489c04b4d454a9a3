// The literal gates let stage A skip searches; they must never skip one that
// would have found something. These tests compare gated and plain searches
// over the fuzz corpus, the benchmark's clipboard corpus, mutations of both
// and texts built to sit right at a gate's edge.
#include "stage_a/pattern_gates.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "differential_corpus.h"
#include "stage_a/anchored_search.h"
#include "stage_a/gated_patterns.h"
#include "stage_a/literal_census.h"
#include "stage_a/patterns.h"
#include "stage_a/personal_data.h"
#include "stage_a/rule_hits.h"
#include "stage_a/secrets.h"
#include "stage_a/secrets_context.h"
#include "stage_a/secrets_grammar.h"
#include "stage_a/text_scan.h"
#include "stage_a/text_tags.h"
#include "stage_a/trim.h"
#include "stage_a/value_kinds.h"

namespace {

using fenx::PatternGates;
using fenx::TextScan;

using fenx::testing::all_texts;
using fenx::testing::edge_texts;

using fenx::testing::all_patterns;

using fenx::testing::entity_rows;

std::vector<fenx::Span> spans_of(const std::vector<fenx::RegexMatch>& matches) {
  std::vector<fenx::Span> spans;
  for (const auto& m : matches) spans.push_back(m.span());
  return spans;
}

// Jumping from anchor to anchor must find the very matches, with the same
// groups, that a search trying every start finds.
TEST(StageAAnchoredSearch, FindsWhatAPlainSearchFinds) {
  struct Case {
    const fenx::Regex* pattern;
    std::string_view anchor;
    bool (*lead)(unsigned char);
  };
  const fenx::Regex* pii_email = nullptr;
  for (const fenx::Regex* p : fenx::pii_detector_patterns())
    if (p->pattern().find('@') != std::string::npos) pii_email = p;
  ASSERT_NE(pii_email, nullptr);
  const Case cases[] = {
      {&fenx::named_pattern(fenx::PatternName::URL_ANY_SCHEME), "://", fenx::is_scheme_byte},
      {&fenx::named_pattern(fenx::PatternName::EMAIL_ANY), "@", fenx::is_email_local_byte},
      {pii_email, "@", fenx::is_email_local_byte},
  };
  ASSERT_NE(pii_email->pattern().find('@'), std::string::npos);
  std::vector<std::string> texts = all_texts();
  for (const char* extra : {"a@b.co x@y@z.org", "mailto:ann@example.com, ftp://x.org/a@b", "x://", "@@@",
                            "K://\xE2\x84\xAA"
                            "b://c svn+ssh://h/p",
                            "..@a.bc", "a-b.c@d-e.fg.hi"}) {
    texts.emplace_back(extra);
  }
  size_t found = 0;
  for (const Case& c : cases) {
    for (const std::string& text : texts) {
      fenx::RegexSubject subject = fenx::RegexSubject::of(text);
      std::vector<fenx::RegexMatch> jumped;
      fenx::for_each_from_anchor(*c.pattern, subject, c.anchor, c.lead, [&](const fenx::RegexMatch& m) {
        jumped.push_back(m);
        return true;
      });
      std::vector<fenx::RegexMatch> plain = c.pattern->find_all(text);
      ASSERT_EQ(spans_of(jumped), spans_of(plain))
          << c.pattern->pattern() << " on " << testing::PrintToString(text);
      for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(jumped[i].group(1), plain[i].group(1));
      found += plain.size();
    }
  }
  EXPECT_GT(found, 20u);
}

// A row that keeps within a line is searched only on the lines holding one
// of its literals, found by the literal index; on texts of every length (but
// those with a character that folds onto an ASCII letter), that search finds
// the very matches and groups of a search of the whole text.
TEST(StageAAnchoredSearch, LineSearchOfRowsWithinALineFindsWhatAPlainSearchFinds) {
  std::vector<std::string> texts = all_texts();
  for (const char* extra :
       {"password: hunter2\nno key here\npass=x", "\n\npwd = 1\n", "PASSWORD=\xC3\xA9t\xC3\xA9",
        "<password>Hk3mQ9zLp2</password>\n<db:token> Hk3mQ9zLp2x</db:token>",
        "network={\n  psk=\"Qw8eRt5yUiOp\"\n}\nwpa_psk = \"Qw8eRt5yUiOp\"",
        "Authorization: SSWS 00AbCdEfGhIjKlMnOpQrStUvWxYz0123456\nSSWS x",
        "mc alias set b https://s3.example.net K7QX2M9PLW4ZR8TB5NVA Yq3Lk8Zp2Wm7Rt9Vx4Nb",
        "password = \u2019Lp9oKi8uJy\u2019\nDB_PASS: \u201cLp9oKi8uJy\u201d",
        "password Hk3mQ9zLp2\n  passphrase \"Hk3mQ9 zLp2\"\nx password y"})
    texts.emplace_back(extra);
  const fenx::LiteralIndex& index = fenx::LiteralIndex::of_every_row();
  size_t rows = 0, found = 0;
  for (const fenx::GatedPattern* row : fenx::every_gated_pattern()) {
    const fenx::PatternGate gate = fenx::compile_gate(*row);
    if (!gate.line_literals) continue;
    ++rows;
    const fenx::Regex pattern = std::move(fenx::Regex::compile(row->text)).value();
    for (const std::string& text : texts) {
      // Characters that fold onto ASCII letters escape every literal search:
      // such texts are searched whole.
      if (fenx::gate_census_of(text).caseless_hazard) continue;
      const fenx::RegexSubject subject = fenx::RegexSubject::of(text);
      // The index serves only subjects long enough to gain from it; this
      // one is its text's copy, searched whole, so the search of the lines
      // reads the same bytes.
      const std::string padded = text + std::string(fenx::LiteralIndex::kMinIndexedBytes, '\n');
      const fenx::GateCensus census = fenx::gate_census_of(padded);
      const fenx::LiteralHits hits(index, census);
      ASSERT_TRUE(hits.served()) << row->text;
      std::vector<size_t> ends;
      for (size_t end : hits.ends(*gate.line_literals)) {
        if (end <= text.size()) ends.push_back(end);
      }
      std::vector<fenx::RegexMatch> searched;
      fenx::for_each_on_literal_lines(pattern, subject, ends, [&](const fenx::RegexMatch& m) {
        searched.push_back(m);
        return true;
      });
      std::vector<fenx::RegexMatch> plain = pattern.find_all(text);
      ASSERT_EQ(spans_of(searched), spans_of(plain)) << row->text << " on " << testing::PrintToString(text);
      for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(searched[i].group(1), plain[i].group(1));
      found += plain.size();
    }
  }
  EXPECT_GT(rows, 0u);
  EXPECT_GE(found, 10u);
}

// The census holds the literals of every row; each row is a pattern the
// detectors search.
TEST(StageAGates, EveryRowIsAPatternTheDetectorsSearch) {
  std::vector<const fenx::Regex*> patterns = all_patterns();
  const std::vector<const fenx::GatedPattern*> rows = fenx::every_gated_pattern();
  EXPECT_EQ(rows.size(), patterns.size());
  size_t gated = 0;
  for (const fenx::GatedPattern* row : rows) {
    bool known = std::any_of(patterns.begin(), patterns.end(),
                             [&](const fenx::Regex* p) { return p->pattern() == row->text; });
    EXPECT_TRUE(known) << "row of an unknown pattern: " << row->text;
    if (!fenx::compile_gate(*row).always_open) ++gated;
  }
  EXPECT_GT(gated, rows.size() / 2);
}

TEST(StageAGates, AClosedGateMeansThePatternFindsNothing) {
  for (const fenx::GatedPattern* row : fenx::every_gated_pattern()) {
    const fenx::PatternGate gate = fenx::compile_gate(*row);
    if (gate.always_open) continue;
    auto compiled = fenx::Regex::compile(row->text);
    ASSERT_TRUE(compiled) << row->text;
    const fenx::Regex* pattern = &*compiled;
    size_t closed = 0;
    for (const std::string& text : all_texts()) {
      fenx::GateCensus census = fenx::gate_census_of(text);
      // The whole text, the trimmed text and its first and last lines: parts
      // of the text cut where no word goes on, as the detectors ask them.
      const std::string_view whole = text;
      const std::string_view first_line = whole.substr(0, whole.find('\n'));
      const size_t last_break = whole.rfind('\n');
      const std::string_view last_line =
          last_break == std::string_view::npos ? whole : whole.substr(last_break + 1);
      for (std::string_view subject : {whole, fenx::trim_text(text), first_line, last_line}) {
        const bool open = fenx::gate_open(gate, census, subject);
        // The census alone bounds the gate: it never closes one that opens.
        ASSERT_TRUE(!open || fenx::gate_open_by_census(gate, census, subject))
            << pattern->pattern() << " on " << testing::PrintToString(text);
        if (open) continue;
        ++closed;
        ASSERT_FALSE(pattern->is_match(subject))
            << pattern->pattern() << " on " << testing::PrintToString(text);
      }
    }
    // Each gate is closed for some text, or it would test nothing.
    EXPECT_GT(closed, 0u) << pattern->pattern();
  }
}

// A gate that decides its pattern opens on an all-ASCII subject exactly when
// the pattern matches it.
TEST(StageAGates, ADecidingGateIsThePatternsAnswerOnAsciiTexts) {
  size_t deciding = 0;
  for (const fenx::GatedPattern* row : fenx::every_gated_pattern()) {
    if (!row->gate.decides) continue;
    const fenx::PatternGate gate = fenx::compile_gate(*row);
    ASSERT_TRUE(gate.decides) << row->text;
    ++deciding;
    auto compiled = fenx::Regex::compile(row->text);
    ASSERT_TRUE(compiled) << row->text;
    size_t matched = 0;
    for (const std::string& text : all_texts()) {
      const fenx::GateCensus census = fenx::gate_census_of(text);
      for (std::string_view subject : {std::string_view(text), fenx::trim_text(text)}) {
        if (!fenx::RegexSubject::of(subject).ascii()) continue;
        const bool open = fenx::gate_open(gate, census, subject);
        const bool match = compiled->is_match(subject);
        ASSERT_EQ(open, match) << row->text << " on " << testing::PrintToString(text);
        matched += match;
      }
    }
    EXPECT_GT(matched, 0u) << row->text;
  }
  EXPECT_GE(deciding, 10u);
}

TEST(StageAGates, GatedDetectorsAnswerAsPlainSearches) {
  for (const std::string& text : all_texts()) {
    TextScan gated(text);
    TextScan plain(text, PatternGates::skipped);
    const std::string shown = testing::PrintToString(text.substr(0, 200));
    ASSERT_EQ(fenx::detect_secrets(gated), fenx::detect_secrets(plain)) << shown;
    ASSERT_EQ(fenx::value_kinds(gated), fenx::value_kinds(plain)) << shown;
    ASSERT_EQ(fenx::text_tags(gated), fenx::text_tags(plain)) << shown;
    ASSERT_EQ(fenx::is_single_value(gated), fenx::is_single_value(plain)) << shown;
    ASSERT_EQ(entity_rows(fenx::detect_pii(gated)), entity_rows(fenx::detect_pii(plain))) << shown;
    for (float weight : {1.0f, 0.5f}) {
      std::vector<fenx::Signal> a = fenx::rule_hits(gated, weight);
      std::vector<fenx::Signal> b = fenx::rule_hits(plain, weight);
      ASSERT_EQ(a.size(), b.size()) << shown;
      for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].category, b[i].category) << shown;
        EXPECT_EQ(a[i].note, b[i].note) << shown;
        EXPECT_EQ(a[i].score, b[i].score) << shown;
      }
    }
  }
}

// The secret tables are walked by the census's open rows: their gates must
// be consecutive rows, and the walk must visit, in table order, every row
// whose gate may open.
TEST(StageAGates, OpenRowsOfATableAreTheRowsWhoseGatesMayOpen) {
  auto check = [](const auto& table) {
    const fenx::GatedRange range = fenx::gated_range(table);
    ASSERT_NE(range.first, fenx::PatternGate::kNoRow);
    size_t visited_open = 0;
    for (const std::string& text : all_texts()) {
      TextScan scan(text);
      std::vector<const void*> visited;
      scan.for_each_open_row(table, range, [&](const auto& row) { visited.push_back(&row); });
      std::vector<const void*> open;
      for (const auto& row : table) {
        if (scan.may_match(row.gate, scan.whole())) open.push_back(&row);
      }
      // Every open row is visited; the visited ones come in table order.
      ASSERT_TRUE(std::is_sorted(visited.begin(), visited.end()));
      ASSERT_TRUE(std::includes(visited.begin(), visited.end(), open.begin(), open.end()))
          << testing::PrintToString(text.substr(0, 200));
      visited_open += open.size();
      EXPECT_LT(visited.size(), table.size() / 2 + open.size())
          << testing::PrintToString(text.substr(0, 200));
    }
    EXPECT_GT(visited_open, 0u);
  };
  check(fenx::SECRET_DETECTORS());
  check(fenx::CONTEXT_SECRET_DETECTORS());
  check(fenx::GRAMMAR_SECRET_DETECTORS());
}

// The value kinds reuse the secrets of the untrimmed text for their
// `secret` kind; that is sound only if trimming never makes or breaks a
// finding.
TEST(StageAGates, TrimmingNeitherMakesNorBreaksASecret) {
  for (const std::string& text : all_texts()) {
    std::string padded = " \t\n" + text + "\u3000\n ";
    for (const std::string& t : {text, padded}) {
      EXPECT_EQ(fenx::detect_secrets(t).empty(), fenx::detect_secrets(fenx::trim_text(t)).empty())
          << testing::PrintToString(t.substr(0, 200));
    }
  }
}

// Caseless matching takes U+017F for an s and U+212A for a k, which no
// ASCII literal can see: such texts open every caseless gate.
TEST(StageAGates, CaselessGatesOpenForCharactersThatFoldOntoAsciiLetters) {
  struct Case {
    fenx::PatternName name;
    std::string text;
  };
  const Case cases[] = {
      {fenx::PatternName::ASSIGNED_SECRET, "pa\xC5\xBF\xC5\xBFword = Zq8mP2xL9vR4tK7w"},
      {fenx::PatternName::ASSIGNED_SECRET,
       "api_\xE2\x84\xAA"
       "ey: Zq8mP2xL9vR4tK7wY3n"},
      {fenx::PatternName::TRACKING_CONTEXT, "Trac\xE2\x84\xAA: 12345678901"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(fenx::named_pattern(c.name).is_match(c.text)) << c.text;
    TextScan scan(c.text);
    EXPECT_TRUE(scan.matches(c.name, scan.whole())) << c.text;
  }
  // A case-sensitive gate stays closed: its pattern cannot fold either.
  TextScan scan("AKIA\xE2\x84\xAA");
  EXPECT_FALSE(scan.may_match(fenx::named_pattern_gate(fenx::PatternName::LOG_LEVEL), scan.whole()));
}

TEST(LiteralCensus, FindsExactlyTheLiteralsThatOccurIgnoringAsciiCase) {
  const std::vector<std::string_view> literals = {"he", "she", "his", "hers", "a", "::", "Ab-", "ß", "k_"};
  fenx::LiteralCensus census(literals);
  auto folded = [](std::string s) {
    for (char& c : s) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return s;
  };
  std::mt19937 rng(5);
  const std::string alphabet = "heHsSirAab:-\xC3\x9F_k ";
  std::vector<std::string> texts = {"", "ushers", "SHE", "x:y:", "ab-", "\xC3\x9F", "K_"};
  for (int i = 0; i < 400; ++i) {
    std::string t;
    for (size_t n = rng() % 24; n > 0; --n) t.push_back(alphabet[rng() % alphabet.size()]);
    texts.push_back(t);
  }
  auto is_word_byte = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  for (const std::string& text : texts) {
    fenx::LiteralCensus::Occurrences found = census.found_in(text);
    const std::string haystack = folded(text);
    for (std::string_view literal : literals) {
      const std::string needle = folded(std::string(literal));
      bool present = false;
      bool as_word = false;
      for (size_t at = haystack.find(needle); at != std::string::npos; at = haystack.find(needle, at + 1)) {
        present = true;
        size_t end = at + needle.size();
        as_word = as_word || ((at == 0 || !is_word_byte(text[at - 1])) &&
                              (end == text.size() || !is_word_byte(text[end])));
      }
      size_t id = census.id_of(literal);
      EXPECT_EQ(found.anywhere.test(id), present) << literal << " in " << testing::PrintToString(text);
      EXPECT_EQ(found.as_word.test(id), as_word) << literal << " in " << testing::PrintToString(text);
    }
  }
}

TEST(LiteralCensus, LiteralsThatDifferOnlyInCaseShareAnId) {
  fenx::LiteralCensus census({"SK", "sk", "Sk-"});
  EXPECT_EQ(census.size(), 2u);
  EXPECT_EQ(census.id_of("SK"), census.id_of("sK"));
}

}  // namespace

// A pattern anchored at both ends is skipped for texts longer than its
// longest match; each longest match must still be searched.
TEST(StageAGates, LengthBoundsLetTheLongestMatchThrough) {
  using fenx::PatternName;
  const std::string arabic_indic_zero = "\xD9\xA0";  // a digit of two bytes
  std::string wide_phone = "+";
  for (int i = 0; i < 20; ++i) wide_phone += arabic_indic_zero;
  const struct {
    PatternName name;
    std::string longest;
  } cases[] = {
      {PatternName::PHONE_WHOLE, "+" + std::string(20, '5')},
      {PatternName::PHONE_WHOLE, wide_phone},
      {PatternName::DATE_WHOLE, "2024-01-15"},
      {PatternName::HEX_COLOR, "#A1B2C3D4"},
      {PatternName::UUID, "123e4567-e89b-12d3-a456-426614174000"},
      {PatternName::ETH_ADDRESS, "0x" + std::string(40, 'f')},
      {PatternName::BTC_ADDRESS, "bc1" + std::string(60, 'q')},
      {PatternName::MAC_ADDRESS, "00:1A:2B:3C:4D:5E"},
      {PatternName::VIN, "1HGCM82633A004352"},
      {PatternName::CARD_WHOLE, std::string(23, '4')},
      {PatternName::OTP_BARE, "123 456"},
      {PatternName::TOKEN_SHAPE, std::string(128, 'a')},
  };
  for (const auto& c : cases) {
    const fenx::PatternGate& gate = fenx::named_pattern_gate(c.name);
    ASSERT_NE(gate.max_chars, 0u) << fenx::named_pattern_text(c.name);
    const std::string longer = c.longest + "1";
    const fenx::GateCensus census = fenx::gate_census_of(longer);
    EXPECT_TRUE(fenx::named_pattern(c.name).is_match(c.longest)) << c.longest;
    EXPECT_TRUE(fenx::gate_open(gate, census, c.longest)) << c.longest;
    if (census.ascii) {
      EXPECT_FALSE(fenx::gate_open(gate, census, longer)) << longer;
    }
  }
}

// The census finds out in passing whether a text is all ASCII, also when
// every digit shape turns up early and the rest of the text is not examined
// for shapes.
TEST(StageAGates, CensusTellsAllAsciiTexts) {
  const std::string every_shape =
      "host 10.0.0.1 at 10:45 call 555-123-4567 card 4111 1111 1111 1111 iban XY12ABCDEFGHIJKL ";
  std::vector<std::string> texts = all_texts();
  for (std::string_view tail : {"", "\xC3\xA9", "x\xE2\x80\x83y", "\x80"}) {
    for (size_t pad = 0; pad < 40; pad += 7)
      texts.push_back(every_shape + std::string(pad, 'z') + std::string(tail));
  }
  for (const std::string& text : texts) {
    EXPECT_EQ(fenx::gate_census_of(text).ascii, fenx::RegexSubject::of(text).ascii())
        << testing::PrintToString(text.substr(0, 120));
  }
}

// A census handed the text's narrowed form takes from it what the characters
// outside ASCII hold, and comes out as the census that walks them itself.
TEST(StageAGates, CensusFromTheNarrowedFormIsTheCensusOfTheText) {
  std::vector<std::string> texts = all_texts();
  // A character that folds onto an ASCII letter, white space and a digit
  // outside ASCII, each alone and after the others.
  for (std::string_view wide : {"\xC5\xBF", "\xE2\x84\xAA", "\xC2\xA0", "\xD9\xA4", "\xE3\x80\x80"}) {
    texts.push_back("token = " + std::string(wide) + "abcdefghijklmnop 4111 1111 1111 1111");
    texts.push_back("\xD0\x9F\xD1\x80 code " + std::string(wide) + " 123456 \xC5\xBF");
  }
  size_t narrowed = 0;
  for (const std::string& text : texts) {
    const fenx::RegexSubject subject = fenx::RegexSubject::narrowed(text);
    const auto part = subject.narrow_part();
    if (!part) continue;
    ++narrowed;
    const fenx::GateCensus walked = fenx::gate_census_of(text);
    const fenx::GateCensus taken = fenx::gate_census_of(text, part->narrow);
    const std::string shown = testing::PrintToString(text.substr(0, 120));
    EXPECT_EQ(taken.found, walked.found) << shown;
    EXPECT_EQ(taken.found_as_word, walked.found_as_word) << shown;
    EXPECT_EQ(taken.caseless_hazard, walked.caseless_hazard) << shown;
    EXPECT_EQ(taken.ascii, walked.ascii) << shown;
    for (fenx::Shape shape : {fenx::Shape::digit_run_13, fenx::Shape::iban_start, fenx::Shape::phone_groups,
                              fenx::Shape::clock_time, fenx::Shape::phone_digits, fenx::Shape::dotted_quad,
                              fenx::Shape::phone_any, fenx::Shape::syslog_clock, fenx::Shape::iso_stamp,
                              fenx::Shape::key_assignment, fenx::Shape::password_assignment,
                              fenx::Shape::code_digits, fenx::Shape::address_userinfo}) {
      EXPECT_EQ(taken.holds(shape), walked.holds(shape)) << static_cast<int>(shape) << " on " << shown;
    }
  }
  EXPECT_GT(narrowed, texts.size() / 10);
}

// The assignment and code shapes take a character outside ASCII around the
// colon for white space only when the engine does (U+180E among them), and
// close where another character stands there.
TEST(StageAGates, ContextShapesSeeWhiteSpaceOutsideAsciiAsTheEngineDoes) {
  const fenx::Regex& password = fenx::password_assignment_detector().pattern;
  const struct {
    const fenx::Regex& pattern;
    fenx::Shape shape;
    std::string text;
    bool closes;
  } cases[] = {
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "token:\xC2\xA0"
       "abcdefghijklmn",
       false},
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "token\xE3\x80\x80=\xE3\x80\x80'abcdefghijklmn'", false},
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "token\xE1\xA0\x8E: abcdefghijklmn", false},
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "token: \xC3\xA9 abcdefghijklmnop", true},
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "secret\xC2\xBB : abcdefghijklmnop", true},
      {fenx::named_pattern(fenx::PatternName::ASSIGNED_SECRET), fenx::Shape::key_assignment,
       "\xD0\x96token : abcdefghijklmnop", false},
      {fenx::named_pattern(fenx::PatternName::OTP_CONTEXT), fenx::Shape::code_digits,
       "code\xC2\xA0:\xC2\xA0"
       "123456",
       false},
      {fenx::named_pattern(fenx::PatternName::OTP_CONTEXT), fenx::Shape::code_digits,
       "code\xE1\xA0\x8E is 123456", false},
      {fenx::named_pattern(fenx::PatternName::OTP_CONTEXT), fenx::Shape::code_digits, "code \xC3\xA9: 123456",
       true},
      {password, fenx::Shape::password_assignment, "password\xC2\xA0:\xC2\xA0hunter2", false},
      {password, fenx::Shape::password_assignment, "db_pass'\xE1\xA0\x8E=> 'a b'", false},
      {password, fenx::Shape::password_assignment, "pass\xC3\xA9: hunter2", true},
      {password, fenx::Shape::password_assignment, "\xD0\x96pwd = hunter2", false},
  };
  for (const auto& c : cases) {
    const fenx::GateCensus census = fenx::gate_census_of(c.text);
    const bool match = c.pattern.is_match(c.text);
    EXPECT_EQ(match, !c.closes) << c.text;
    EXPECT_EQ(census.holds(c.shape), !c.closes) << c.text;
  }
}

// The digit shapes are judged on texts outside ASCII too, unless a character
// outside ASCII may be a digit of the patterns; the one shape whose pattern
// takes any white space (\s) also needs the text to hold no white space
// outside ASCII.
TEST(StageAGates, ShapesAreJudgedOnTextsOfOtherScriptsWithoutWideDigitsOrSpaces) {
  struct Case {
    std::string text;
    bool digit_shapes_judged;
    bool spaced_shape_judged;
  } cases[] = {
      {"Cr\xC3\xA8me br\xC3\xBBl\xC3\xA9"
       "e, 12 34",
       true, true},
      {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 2024", true, true},
      {"\xE6\x97\xA5\xE6\x9C\xAC 7 \xF0\x9F\x8E\x89", true, true},
      {"\xD9\xA4 12", false, false},  // an Arabic-Indic digit
      {"12\xC2\xA0"
       "34",
       true, false},  // a no-break space
      {"a\xE2\x80\xA8"
       "b",
       true, false},                         // the line separator
      {"\xEF\xBC\x91 and 1", false, false},  // a full-width digit
      {"12\xE1\xA0\x8E"
       "34",
       true, false},  // the Mongolian vowel separator, white space to the engine
  };
  for (const auto& c : cases) {
    const fenx::GateCensus census = fenx::gate_census_of(c.text);
    EXPECT_FALSE(census.ascii);
    EXPECT_EQ(!census.holds(fenx::Shape::digit_run_13), c.digit_shapes_judged) << c.text;
    EXPECT_EQ(!census.holds(fenx::Shape::phone_groups), c.digit_shapes_judged) << c.text;
    EXPECT_EQ(!census.holds(fenx::Shape::phone_digits), c.spaced_shape_judged) << c.text;
  }
}
