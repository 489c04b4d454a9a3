#include "stage_a/value_kinds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "differential_corpus.h"
#include "json/json_reader.h"
#include "stage_a/json_text.h"
#include "stage_a/patterns.h"
#include "stage_a/rule_hits_logs.h"
#include "stage_a/trim.h"
#include "util/regex_engine.h"

namespace {

using Kinds = std::vector<std::string>;

TEST(ValueKinds, Table) {
  struct Case {
    std::string text;
    Kinds kinds;
  };
  const Case cases[] = {
      {"", {}},
      {" \n\t\u3000", {}},
      {"192.168.1.1", {"ip"}},
      {"+1 (555) 123-4567", {"phone"}},
      {"2024-01-15", {"date"}},
      {"0306406152", {"isbn"}},
      {"123456", {"otp"}},
      {"v1.2.3", {"version"}},
      {"48.8584, 2.2945", {"geo"}},
      {"48, 2", {}},
      {"95.1, 2.3", {}},
      {"\u0664\u0668.1, 2.3", {}},  // matches the pair pattern, but does not parse
      {"#fff", {"color"}},
      {"{\"a\": 1}", {"json"}},
      {"[1, 2", {}},
      {"import os\ndef main():\n    pass", {"code", "python"}},
      {"def main():\n    pass", {"code"}},
      {"C:\\Temp\\a.txt", {"path"}},
      {"~/notes.txt", {"path"}},
      {"~ /notes", {}},
      {"https://example.com/a", {"url"}},
      {"  someone@example.org\n", {"email"}},
      {"550e8400-e29b-41d4-a716-446655440000", {"uuid"}},
      {"GB82 WEST 1234 5698 7654 32", {"iban"}},
      {"1Z999AA10123456784", {"tracking"}},
      {"00:1A:2b:3C:4d:5E", {"mac-address"}},
      {"1HGCM82633A004352", {"vin"}},
      {"4111 1111 1111 1111", {"credit-card"}},
      {"0x52908400098527886E0F7030069857D2E4169EE7", {"crypto"}},
      {"Tx83fgq3RneNcyJZG3L157fb3DTKgHAm3x", {"crypto"}},
      // A payment card's number is as long as a phone number may be.
      {"3799 528907 86663", {"credit-card"}},
      {"3799-528907-86663", {"credit-card"}},
      {"a,b,c\n1,2,3", {"csv"}},
      {"<a><b/></a>", {"xml"}},
      // A number the phone detector would not take as a whole is no phone.
      {"986578788855", {}},
      {"01.42.68.53.00", {"phone"}},
      {"04 11 23 35 41 47", {}},
      {"5555 5555 5555 4444", {"credit-card"}},
      {"4111 1111 1111 1111 0", {}},  // Luhn-valid, but no scheme issues 17 digits starting with 4
      // Markup whose first element is HTML is no XML data.
      {"<div class=\"card\"><p>Hi</p></div>", {}},
      {"<!-- nav -->\n<ul>\n  <li><a href=\"/\">Home</a></li>\n</ul>", {}},
      {"<note><to>Tove</to></note>", {"xml"}},
      // Not CSV: two short sentences, labels, a list literal, code.
      {"Pros: cheap, fast\nCons: noisy, no warranty", {}},
      {"Yes, I agree.\nNo, not today.", {}},
      {"[1, 2, 3],\n[4, 5, 6],\n[7, 8, 9]", {}},
      {"a, b = row.split(\",\")\nc, d = rest.split(\",\")", {}},
      {"name,score\nalice,91\nbob,78", {"csv"}},
      {"\"id\",\"comment\"\n\"1\",\"fine, thanks\"\n\"2\",\"late, but ok\"", {"csv"}},
      // Not YAML: a style sheet, a makefile.
      {":root {\n  --gap: 8px;\n  --main: #333;\n  --side: #eee;\n}", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fenx::value_kinds(c.text), c.kinds) << c.text;
}

TEST(ValueKinds, SecretAndJwtKinds) {
  const std::string jwt =
      "eyJhbGciOiJIUzI1NiIsInR5cCI6IkpXVCJ9.eyJzdWIiOiIxMjM0NTY3ODkwIn0.dozjgNryP4J3jVmNHl0w5N_"
      "XgL0n3I9PlFUP0THsR8U";
  Kinds kinds = fenx::value_kinds(jwt);
  EXPECT_EQ(kinds.front(), "secret");
  EXPECT_EQ(kinds.back(), "jwt");
  // The jwt kind needs no entropy: a flat token still has the shape.
  Kinds flat = fenx::value_kinds("eyJAAAAAAAAAA.AAAAAAAAAA.AAAA");
  EXPECT_EQ(flat, (Kinds{"jwt"}));
}

TEST(ValueKinds, SingleValue) {
  EXPECT_FALSE(fenx::is_single_value(""));
  EXPECT_TRUE(fenx::is_single_value("C:\\Temp\\a.txt"));
  EXPECT_TRUE(fenx::is_single_value("someone@example.org"));
  EXPECT_FALSE(fenx::is_single_value("someone@example.org\n"));
  EXPECT_FALSE(fenx::is_single_value("https://example.com"));
  EXPECT_FALSE(fenx::is_single_value("{\"a\": 1}"));
  EXPECT_TRUE(fenx::is_single_value(" 192.168.1.1 "));
}

TEST(StructuredFormat, Table) {
  struct Case {
    std::string text;
    std::string name;  // empty: none
  };
  const Case cases[] = {
      {"{\"a\": [1, 2.5e3, true, null, \"\\u00e9\\ud83d\\ude00\"]}", "json"},
      {"a,b,c\n1,2,3", "csv"},
      {"a,b\n1,2,3", ""},
      {"a,b,c", ""},
      {"[dependencies]\na = 1\nb = 2", "toml"},
      {"[core]\nbare = true", ""},
      {"[core]\nbare = true\nfilemode = false", "ini"},
      {"[tool]\nname = \"x\"", ""},
      {"[tool]\nname = \"x\"\nv = 1", "toml"},
      {"<a><b/></a>", "xml"},
      {"name: x\nversion: 2\nlicense: MIT", "yaml"},
      {"Note: this is a long line\nTodo: buy some more milk\nAlso: call the plumber today", ""},
      // Semicolons separate the cells where a comma is the decimal mark;
      // prose clauses and statements end otherwise.
      {"Datum;Betrag;Verwendungszweck\n01.03.2024;-45,90;Strom\n05.03.2024;2300,00;Gehalt", "csv"},
      {"Produkt;Preis;Menge\n\u00c4pfel;2,49;3\nBirnen;1,99;2", "csv"},
      {"id; name; city\n1; Anna; Lyon\n2; Jo; Lille", "csv"},
      {"I came; I saw; I conquered\nWe ate; we drank; we slept", ""},
      {"a; b; c;\nd; e; f;", ""},
      {"x = 1; y = 2; z = 3\nprint(x); print(y); print(z)", ""},
      {";a;b\n;c;d", ""},
      {"a;b\nc;d", ""},
      {"Country\tPopulation\nGermany\t83,240,525", ""},
      // A program's export with tabs: field names head its columns.
      {"id\tname\tqty\tprice\n1\tApfel\t3\t0.50\n2\tBirne\t5\t0.65", "csv"},
      {"sku\tstock\nA100\t14\nA101\t3", "csv"},
      {"id\tname\n1\tApfel\t3", ""},
      {"Plan\tMonthly\nBasic\t4.99", ""},
      {"first name\tcity\nAnna\tLyon", ""},
      // Settings without sections: a .env file, Java properties.
      {"APP_ENV=production\nAPP_DEBUG=false\nAPP_URL=https://shop.example.com", "ini"},
      {"# build\nCC=gcc\nCFLAGS=-O2 -g", "ini"},
      {"# logging\njava.util.logging.FileHandler.limit = 50000\njava.util.logging.FileHandler.count = 1",
       "ini"},
      {"spring.datasource.url=jdbc:postgresql://db/shop\nspring.datasource.username=shop", "ini"},
      {"APP_ENV = production\nDEBUG=1", ""},
      {"x = 5\ny = 7", ""},
      {"self.name = name\nself.age = age", ""},
      {"a.b = f(x)\na.c = g(y)", ""},
      {"Total = 42", ""},
      {"Lunch = pizza\nDinner = pasta", ""},
  };
  for (const Case& c : cases) {
    auto format = fenx::structured_format(c.text);
    EXPECT_EQ(format ? std::string(format->name) : "", c.name) << c.text;
    if (format) {
      EXPECT_EQ(format->reason, "format:" + c.name);
    }
  }
  EXPECT_FLOAT_EQ(fenx::structured_format("[1]")->score, 0.9f);
  EXPECT_FLOAT_EQ(fenx::structured_format("<a></a>")->score, 0.65f);
  EXPECT_FLOAT_EQ(fenx::structured_format("a,b\n1,2")->score, 0.6f);
}

TEST(JsonText, StrictGrammarAndLimits) {
  const char* valid[] = {"[]",
                         "{}",
                         "[1]",
                         "[1] \n\t\r",
                         "[-0.5e+10]",
                         "{\"a\":{\"b\":[]}}",
                         "[\"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]"};
  for (const char* text : valid) EXPECT_TRUE(fenx::is_json_text(text)) << text;
  const char* invalid[] = {
      "1",         "\"a\"",   "[1,]",         "{\"a\":1,}", "[01]",          "[1.]",
      "[.5]",      "[1e400]", "[\"\t\"]",     "[\"\\x\"]",  "[\"\\ud800\"]", "[\"\\udc00\"]",
      "{a:1}",     "[1] x",   "[true false]", "{\"a\" 1}",  "[nul]",         "\xef\xbb\xbf[1]",
      "[\"\xff\"]"};
  for (const char* text : invalid) EXPECT_FALSE(fenx::is_json_text(text)) << text;
  EXPECT_TRUE(
      fenx::is_json_text(std::string(fenx::kJsonMaxDepth, '[') + std::string(fenx::kJsonMaxDepth, ']')));
  EXPECT_FALSE(fenx::is_json_text(std::string(fenx::kJsonMaxDepth + 1, '[') +
                                  std::string(fenx::kJsonMaxDepth + 1, ']')));
  EXPECT_FALSE(fenx::is_json_text(std::string(1'000'000, '[')));
}

TEST(CodeScoreAndMarkdown, Points) {
  EXPECT_EQ(fenx::code_score("hello world"), 0u);
  EXPECT_EQ(fenx::code_score("if (a == b) { x; }\ny;\n\tz"), 4u);
  EXPECT_LE(fenx::code_score("if (a == b) { x; } y; z;"), 3u);  // one line: no indented line
  EXPECT_TRUE(fenx::is_markdown("# Title\n```\ncode\n```"));
  EXPECT_TRUE(fenx::is_markdown("- one\n- two\n[site](https://x.y)"));
  EXPECT_FALSE(fenx::is_markdown("# Title only"));
  EXPECT_FALSE(fenx::is_markdown("# Title\nplain text"));
}

// The indentation point, with the indented line at every offset across
// several sixteen-byte blocks; only the indentation can score in these texts.
TEST(CodeScoreAndMarkdown, IndentedLineAtAnyOffset) {
  struct Indent {
    std::string_view text;
    unsigned score;
  };
  // A line of white space only is blank, not indented.
  const Indent indents[] = {{"    a", 1}, {"\ta", 1},   {"\t", 0},    {"    ", 0}, {"\t \r", 0},
                            {"   a", 0},  {"  \ta", 0}, {"\t\tb", 1}, {"", 0}};
  for (size_t offset = 0; offset < 40; ++offset) {
    std::string head = std::string(offset, 'a');
    for (const Indent& indent : indents) {
      // A final line feed starts no line, so neither ending adds a line.
      for (std::string_view tail : {"", "\nb", "\n"}) {
        std::string text = head + "\n" + std::string(indent.text) + std::string(tail);
        EXPECT_EQ(fenx::code_score(text), indent.score) << testing::PrintToString(text);
      }
    }
  }
  EXPECT_EQ(fenx::code_score(std::string(40, 'a') + "\n"), 0u);
  EXPECT_EQ(fenx::code_score(std::string(17, 'a') + "\n \n  \n\t"), 0u);
  EXPECT_EQ(fenx::code_score(std::string(17, 'a') + "\n \n  \n\tx"), 1u);
  EXPECT_EQ(fenx::code_score("    a" + std::string(40, 'b')), 1u);
}

TEST(CodeLanguage, VoteNeedsAClearWinner) {
  EXPECT_EQ(fenx::code_language("SELECT a FROM t WHERE b = 1 ORDER BY a", false), "sql");
  EXPECT_EQ(fenx::code_language("fn main() { let mut x = vec![1]; }", false), "rust");
  // Two patterns clear the code threshold only.
  EXPECT_EQ(fenx::code_language("import os\ndef main(): pass", true), "python");
  EXPECT_FALSE(fenx::code_language("import os\ndef main(): pass", false));
  // A tie is no winner.
  EXPECT_FALSE(fenx::code_language("def f(x): self.a\nconst y = 1; let z = 2", true));
}

// The vote against its plain statement: the scores sorted stably, highest
// first, and the first taken when it is above the threshold and strictly
// above the second. Over the corpus texts and a few built to tie.
TEST(CodeLanguage, VoteAgreesWithAStableSortOfTheScores) {
  std::vector<std::string> texts = fenx::testing::all_texts();
  for (const char* extra :
       {"def f(x): self.a\nconst y = 1; let z = 2", "def f(x): self.a\nfn g() {}",
        "#include <x>\nstd::cout; int main() { printf(\"\"); }",
        "fn f() { let mut a = 1; }\ndef g(): self.x; elif y", "$env:PATH; Get-Item -Force"}) {
    texts.emplace_back(extra);
  }
  size_t winners[2] = {0, 0};
  for (const std::string& text : texts) {
    std::string_view t = fenx::trim_text(text);
    struct Vote {
      std::string_view name;
      size_t score;
    };
    std::vector<Vote> votes;
    for (const fenx::CodeLanguage& language : fenx::CODE_LANGUAGES()) {
      size_t score = 0;
      for (const fenx::Regex& pattern : language.patterns) score += pattern.is_match(t) ? 1 : 0;
      votes.push_back({language.name, score});
    }
    std::stable_sort(votes.begin(), votes.end(),
                     [](const Vote& a, const Vote& b) { return a.score > b.score; });
    for (bool judged_code : {false, true}) {
      size_t threshold = judged_code ? 2 : 3;
      std::optional<std::string_view> expected;
      if (votes[0].score >= threshold && votes[0].score > votes[1].score) expected = votes[0].name;
      ASSERT_EQ(fenx::code_language(t, judged_code), expected) << testing::PrintToString(text.substr(0, 200));
      winners[judged_code ? 1 : 0] += expected ? 1 : 0;
    }
  }
  EXPECT_GT(winners[0], 5u);
  EXPECT_GT(winners[1], winners[0]);
}

// The structured-format test against its steps written out plainly, with
// every count taken in full, over the corpus texts and a few near the edges.
std::optional<std::string_view> plain_structured_format(std::string_view t) {
  auto count = [&](fenx::PatternName name) { return fenx::named_pattern(name).count(t); };
  auto holds = [&](std::string_view part) { return t.find(part) != std::string_view::npos; };
  if (t.empty()) return std::nullopt;
  if (fenx::is_json_text(t) || fenx::is_json_lines(t)) return "json";
  size_t k = count(fenx::PatternName::YAML_KEY_LINE);
  size_t lines = fenx::line_count(t);
  std::string_view right_trimmed = fenx::trim_text(t);
  if (t.front() == '<' && !right_trimmed.empty() && right_trimmed.back() == '>' && holds("</"))
    return fenx::is_page_markup(t) ? std::nullopt : std::optional<std::string_view>("xml");
  if (fenx::named_pattern(fenx::PatternName::INI_SECTION).is_match(t) &&
      k + static_cast<size_t>(std::count(t.begin(), t.end(), '=')) >= 2) {
    return holds("= \"") || holds("[dependencies]") || holds("[package]") ? "toml" : "ini";
  }
  if (fenx::is_settings_file(t)) return "ini";
  if (k >= 3 && 2 * k >= lines && (fenx::code_score(t) <= 1 || fenx::reads_as_yaml_throughout(t)) &&
      2 * count(fenx::PatternName::YAML_PROSE_LINE) < k && !fenx::is_yaml_ruled_out(t))
    return "yaml";
  if (fenx::is_csv_table(t)) return "csv";
  return std::nullopt;
}

TEST(StructuredFormat, AgreesWithItsStepsTakenInFull) {
  std::vector<std::string> texts = fenx::testing::all_texts();
  for (const char* extra :
       {"[core]\nbare = true", "[core]\nbare: true", "[core]\na: 1\nb: 2", "[s]\na=1\nb=2",
        "[s]\nk: v\nx = \"y\"", "a: 1\nb: 2\nc: 3", "a: 1\nb: 2\nc: 3\nx\ny\nz\nw", "a: 1;\nb: 2;\nc: 3 == 4",
        "name: the quick brown fox\nb: 2\nc: 3", "a,b\n1,2", "{\"a\": 1}\n{\"a\": 2}",
        "<?php echo $x; ?>\n<p>x</p>", "on:\n    push: {}\nenv:\n    X: ${{ y }}\n# for the build\nz: 1",
        "id,name,a,b\n1,x,2\n2,y,3,4\n3,z,5", "APP_ENV=production\nDB_PORT=5432",
        "# limits\nserver.port = 8080\nserver.host = 0.0.0.0", "id\tname\n1\tKettle", "a;b;c\n1;2;3"}) {
    texts.emplace_back(extra);
  }
  std::map<std::string, size_t> seen;
  for (const std::string& text : texts) {
    std::string_view t = fenx::trim_text(text);
    std::optional<fenx::StructuredFormat> format = fenx::structured_format(t);
    std::optional<std::string_view> expected = plain_structured_format(t);
    ASSERT_EQ(format ? std::optional<std::string_view>(format->name) : std::nullopt, expected)
        << testing::PrintToString(text.substr(0, 200));
    ++seen[std::string(expected.value_or("none"))];
  }
  for (const char* name : {"json", "xml", "ini", "toml", "yaml", "csv", "none"})
    EXPECT_GT(seen[name], 0u) << name;
}

// Every line reads as YAML: a comment, a document mark, a list item or a
// key that ends at a colon with a blank or the line's end after it and holds
// no blank, tab or quote; the lines of a block scalar are its text.
TEST(YamlThroughout, KeysListsAndBlocks) {
  const struct {
    const char* text;
    bool yaml;
  } cases[] = {
      {"a: 1\nb: 2", true},
      {"a:\n  b: 1", true},
      {"a b: 1", false},
      {"a\tb: 1", false},
      {"\"a\": 1", false},
      {"'a': 1", false},
      {"a:b", false},
      {"- a: 1\n- b", true},
      {"# note\n---\na: 1\n...", true},
      {"key: |\n  free text, here\n  more: x y\nb: 2", true},
      {"key: |\nfree text\nb: 2", false},
      {"run-on_key.v2: x", true},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::reads_as_yaml_throughout(c.text), c.yaml) << c.text;
}

// A line that YAML does not write (indented by a tab, ending as a statement
// or a rule set does, a lone closing brace) or lines of capitalized labels
// only rule YAML out, wherever the line stands and however lines end.
TEST(YamlRuledOut, LinesWhereverTheyStand) {
  const struct {
    const char* text;
    bool ruled_out;
  } cases[] = {
      {"a: 1\nb: 2", false},
      {"a: 1\n\nb: 2\n", false},
      {"a: 1\r\n\tb: 2", true},
      {"\tb: 2\na: 1", true},
      {"a: 1\nb: 2;", true},
      {"a: 1\r\nb: {\r\nc: 3", true},
      {"a: 1\n  }  \nc: 3", true},
      {"a: 1\nb: }x", false},
      {"Name: Jane\n\nCity: Oslo", true},
      {"Name: Jane\nNote without a label", true},
      {"Name: Jane\ncity: oslo", false},
      {"Name: Jane\nMY_KEY: 1", false},
      {"Name: Jane\r\nCity: Oslo\r\n", true},
  };
  for (const auto& c : cases) EXPECT_EQ(fenx::is_yaml_ruled_out(c.text), c.ruled_out) << c.text;
}

TEST(TextLines, SplittingRules) {
  EXPECT_EQ(fenx::text_lines("a\r\nb\n"), (std::vector<std::string_view>{"a", "b"}));
  EXPECT_EQ(fenx::text_lines("a\rb"), (std::vector<std::string_view>{"a\rb"}));
  EXPECT_EQ(fenx::line_count(""), 1u);
  EXPECT_EQ(fenx::line_count("a\n\nb"), 3u);
  EXPECT_EQ(fenx::line_count("a\n"), 1u);
}

}  // namespace
