#include "stage_a/rule_hits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using fenx::rule_hits;
using fenx::Signal;

struct Vote {
  std::string category;
  std::string note;
  float score;
};

std::vector<Vote> votes(const std::string& text, float weight) {
  std::vector<Vote> out;
  for (const Signal& s : rule_hits(text, weight)) {
    EXPECT_EQ(s.stage, fenx::Stage::a_text);
    out.push_back(Vote{s.category, s.note, s.score});
  }
  return out;
}

void expect_votes(const std::string& text, float weight, const std::vector<Vote>& expected) {
  auto got = votes(text, weight);
  ASSERT_EQ(got.size(), expected.size()) << text;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].category, expected[i].category) << text;
    EXPECT_EQ(got[i].note, expected[i].note) << text;
    // Exact 32-bit results: the products are part of the output format.
    EXPECT_EQ(got[i].score, expected[i].score) << text << " " << got[i].note;
  }
}

std::string log_lines(bool with_error) {
  std::string text;
  for (int i = 0; i < 10; ++i) {
    text += "2024-03-01T10:00:0" + std::to_string(i) + " " + (with_error && i == 4 ? "ERROR" : "step") +
            " worker " + std::to_string(i) + "\n";
  }
  return text;
}

const std::string kGithub = std::string("gh") + "p_" + "aB3dE5gH7jK9mN1pQ3sT5vW7yZ9bC2dF4gH6";

TEST(RuleHits, Table) {
  expect_votes("", 1.0f, {});
  expect_votes(" \n\t", 1.0f, {});
  expect_votes("https://example.com/a", 1.0f, {{"url", "rule:url", 0.97f}});
  expect_votes("https://example.com/a", 0.5f, {{"url", "rule:url", 0.97f * 0.5f}});
  expect_votes("https://example.com/a", 0.25f, {{"url", "rule:url", 0.97f * 0.5f}});
  expect_votes("see https://example.com/a", 1.0f, {});
  expect_votes("Your verification code is 123456", 1.0f, {{"otp_code", "rule:otp_context", 0.9f}});
  expect_votes("123456", 1.0f, {{"otp_code", "rule:otp_bare", 0.65f}});
  expect_votes("123456", 0.5f, {{"otp_code", "rule:otp_bare", 0.65f * 0.5f}});
  expect_votes("1234567", 1.0f, {});
  expect_votes("shipped 1Z999AA10123456784 today", 0.5f, {{"tracking_number", "rule:ups_tracking", 0.97f}});
  expect_votes("9400 1000 0000 0000 0000 00", 1.0f, {{"tracking_number", "rule:usps_tracking", 0.95f}});
  expect_votes("tracking number: 123456789012", 1.0f, {{"tracking_number", "rule:tracking_context", 0.9f}});
  expect_votes(log_lines(true), 1.0f, {{"log_line", "format:log_timestamps", 0.6f}});
  expect_votes(log_lines(true), 0.5f, {{"log_line", "format:log_timestamps", 0.6f * 0.5f}});
  expect_votes(log_lines(false), 1.0f, {{"log_line", "format:timestamp_lines", 0.5f}});
  expect_votes("2024-03-01 10:00 started\nworking\nstill working", 1.0f, {});
  expect_votes("Traceback (most recent call last):\n  File \"a.py\", line 1\nValueError: bad", 1.0f,
               {{"log_line", "format:stack_trace", 0.55f}});
  expect_votes("    at pkg.Class.method(Class.java:10)", 1.0f, {});
  expect_votes("# Notes\n```\nls\n```", 1.0f, {{"note_prose", "format:markdown", 0.45f}});
  expect_votes("# Notes\n```\nls\n```", 0.5f, {{"note_prose", "format:markdown", 0.45f * 0.5f}});
}

TEST(RuleHits, StructuredAndCodeGroups) {
  // A JSON object scores like code (2 points) but gets no light code vote.
  const std::string json = "{\n  \"a\": 1,\n  \"b\": [1, 2]\n}";
  expect_votes(json, 1.0f, {{"structured_data", "format:json", 0.9f}});
  expect_votes(json, 0.5f, {{"structured_data", "format:json", 0.9f * 0.5f}});
  // With a key word and an operator too it is dense code.
  const std::string json_ops = "{\n  \"a\": \"if x == y\",\n  \"b\": 2\n}";
  expect_votes(json_ops, 1.0f,
               {{"structured_data", "format:json", 0.9f}, {"code", "format:code_density", 0.6f}});
  expect_votes("if (a == b) { x; }\ny;\n\tz", 1.0f, {{"code", "format:code_density", 0.6f}});
  expect_votes("let x = 1;\nlet y = 2;", 0.5f, {{"code", "format:code_density", 0.5f * 0.5f}});
}

TEST(RuleHits, StrongestSecretWins) {
  const std::string text = "password = hunter2Xk9pLm4Q and " + kGithub;
  expect_votes(text, 0.5f, {{"api_key", "rule:github_token", 0.97f}});
  const std::string reversed = kGithub + " and password = hunter2Xk9pLm4Q";
  expect_votes(reversed, 1.0f, {{"api_key", "rule:github_token", 0.97f}});
  // Of two equal findings the later one speaks.
  const std::string pem = std::string("-----BEGIN ") + "PRIVATE KEY-----\nMIIB\n-----END PRIVATE KEY-----";
  expect_votes(kGithub + "\n" + pem, 1.0f, {{"secret_other", "rule:private_key_pem", 0.97f}});
  // The secret group runs on the untrimmed text: offsets stay valid.
  expect_votes("  " + kGithub, 1.0f, {{"api_key", "rule:github_token", 0.97f}});
}

TEST(RuleHits, AtMostOneVotePerGroupInTableOrder) {
  const std::string text = "https://example.com/" + kGithub;
  auto got = votes(text, 1.0f);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].note, "rule:github_token");
  EXPECT_EQ(got[1].note, "rule:url");
}

}  // namespace

namespace {

TEST(RuleHits, ALinkIsALinkWhateverItsQueryHolds) {
  expect_votes("https://example.com/track?id=1Z999AA10123456784", 1.0f, {{"url", "rule:url", 0.97f}});
  expect_votes("https://example.com/login?code=123456", 1.0f, {{"url", "rule:url", 0.97f}});
  // Inside a sentence the number still counts.
  expect_votes("parcel 1Z999AA10123456784 at https://example.com/t", 1.0f,
               {{"tracking_number", "rule:ups_tracking", 0.97f}});
}

TEST(RuleHits, HtmlIsCodeNotData) {
  expect_votes("<div class=\"card\">\n  <h2>Title</h2>\n  <p>Text</p>\n</div>", 1.0f,
               {{"code", "format:html", 0.6f}});
  expect_votes("<note><to>Tove</to></note>", 1.0f, {{"structured_data", "format:xml", 0.65f}});
  // A self-closed element that HTML never closes that way makes it XML.
  expect_votes("<a><b/></a>", 1.0f, {{"structured_data", "format:xml", 0.65f}});
}

TEST(RuleHits, FormsNotesAndStyleSheetsAreNoYaml) {
  for (const char* text :
       {"Name: Jane Doe\nRole: Engineer\nTeam: Platform",
        "Monday: gym, groceries\nTuesday: piano, laundry\nWednesday: rest, reading",
        ":root {\n  --main-color: #3366ff;\n  --gap: 8px;\n}\n\nbody {\n  margin: 0;\n}",
        "all: app\n\napp: main.o util.o\n\t$(CC) -o app main.o util.o\n\nclean:\n\trm -f app"}) {
    for (const Vote& v : votes(text, 1.0f)) EXPECT_NE(v.category, "structured_data") << text;
  }
  // Four flat key lines of one word each are YAML.
  expect_votes("titel: Beispiel\nsprache: de\nautor: Max\nversion: 2", 1.0f,
               {{"structured_data", "format:yaml", 0.6f}});
}

}  // namespace

namespace {

std::vector<std::string> categories(const std::string& text) {
  std::vector<std::string> out;
  for (const Vote& v : votes(text, 1.0f)) out.push_back(v.category);
  return out;
}

// A table of shipments, log records, a program: each is what it is, though
// it holds a parcel number or a code word with digits. The same values
// given as a notice or a message still vote for their category.
TEST(RuleHits, AWholeIsWhatItIsWhateverValuesItHolds) {
  struct Case {
    const char* text;
    std::vector<std::string> categories;
  };
  const std::vector<Case> cases = {
      {"order,tracking,carrier\n1042,1Z5SWS5A2202972990,UPS\n1043,9400111899223197428490,USPS",
       {"structured_data"}},
      {"{\"level\":\"error\",\"ts\":\"2024-03-15T14:30:00Z\",\"msg\":\"payment failed\",\"order\":884213,"
       "\"code\":\"card_declined\"}\n{\"level\":\"info\",\"ts\":\"2024-03-15T14:30:01Z\",\"order\":884213}",
       {"log_line"}},
      {"code: 482913\nname: checkout\nenabled: true", {"structured_data"}},
      {"2024-03-15 10:00:00 INFO sent verification code 482913 to user 42", {"log_line"}},
      {"const code = 482913;\nconsole.log(`Your code is ${code}`);", {"code"}},
      {"ship(\"1Z5SWS5A2202972990\");\nif (done) { notify(); }", {"code"}},
      // Notices and messages.
      {"UPS: your parcel 1Z5SWS5A2202972990 arrives today", {"tracking_number"}},
      {"Your verification code is 482913. Do not share it.", {"otp_code"}},
      {"Tracking number: 9400111899223197428490\nCarrier: USPS\nStatus: In transit", {"tracking_number"}},
  };
  for (const Case& c : cases) EXPECT_EQ(categories(c.text), c.categories) << c.text;
}

// Compilers', type checkers' and linters' reports quote the program's
// lines and are still the build's log; code that only prints such words
// stays code.
TEST(RuleHits, BuildReportsAreLogsNotCode) {
  const char* reports[] = {
      "main.c: In function 'main':\nmain.c:12:5: error: implicit declaration of function 'prnitf' "
      "[-Werror=implicit-function-declaration]\n   12 |     prnitf(\"%d\\n\", x);\n      |     ^~~~~~",
      "error[E0382]: borrow of moved value: `name`\n --> src/main.rs:5:20\n  |\n3 |     let other = name;\n"
      "  |                 ---- value moved here\n5 |     println!(\"{}\", name);",
      "warning: unused variable: `x`\n --> src/lib.rs:2:9\n  |\n2 |     let x = 5;\n  |         ^ help: "
      "prefix it with an underscore: `_x`",
      "src/app.ts(12,5): error TS2304: Cannot find name 'foo'.\nsrc/app.ts(14,1): error TS1005: ';' "
      "expected.",
      "src/app.ts:12:5 - error TS2304: Cannot find name 'foo'.\n\n12     foo();\n       ~~~",
      "C:\\src\\main.cpp(42): error C2065: 'count': undeclared identifier",
      "Main.java:5: error: cannot find symbol\n        System.out.printn(\"hi\");\n                  ^",
      "main.swift:3:5: warning: variable 'x' was never mutated; consider changing to 'let' constant",
      "lib/util.py:10:1: error: Name \"foo\" is not defined  [name-defined]\nFound 1 error in 1 file",
  };
  for (const char* text : reports) EXPECT_EQ(categories(text), std::vector<std::string>{"log_line"}) << text;
  const char* programs[] = {
      "if (rc != 0) {\n    fprintf(stderr, \"main.c:%d: error: %s\\n\", line, msg);\n    return 1;\n}",
      "def fail(msg):\n    raise SystemExit(f\"error: {msg}\")\n\nfail('no input')",
  };
  for (const char* text : programs) EXPECT_EQ(categories(text), std::vector<std::string>{"code"}) << text;
  // A changelog or a mail that quotes one finding among its own lines is
  // not the build's report.
  std::string changelog =
      "commit 0037a42\nAuthor: A. Dev <a@example.org>\n\n    Fix the warnings the analyser found:\n";
  changelog += "    encparse.c:750:9: warning: Value stored to 'namsize' is never read\n\n";
  for (int i = 0; i < 4; ++i) changelog += "    Initialise both values before the loop, not one twice.\n";
  for (const std::string& category : categories(changelog)) EXPECT_NE(category, "log_line");
}

// The level is found wherever it stands, across every place a block of
// bytes read at a time can cut it; without "error" or "warning" the lines
// of notes alone are no report.
TEST(RuleHits, BuildReportLevelAtEveryOffset) {
  for (std::string_view level : {"error", "warning", "Error", "Warning"}) {
    for (size_t width = 1; width <= 40; ++width) {
      const std::string path = "src/" + std::string(width, 'd') + "/util.c";
      const std::string report = path + ":3:1: " + std::string(level) + ": expected ';' before '}' token";
      EXPECT_EQ(categories(report), std::vector<std::string>{"log_line"}) << report;
      const std::string notes = path + ":3:1: note: declared here\n" + path + ":9:2: note: and here";
      for (const std::string& category : categories(notes)) EXPECT_NE(category, "log_line") << notes;
    }
  }
}

// A blank line that keeps an editor's indent is blank: it makes neither a
// letter code nor a YAML document something else.
TEST(RuleHits, LinesOfWhiteSpaceOnlyAreBlank) {
  expect_votes("Hi Marta,\n\t\nThanks for the draft.\n    \nBest,\nJonas", 1.0f, {});
  expect_votes("name: app\n\t\nversion: 2\nport: 8080", 1.0f, {{"structured_data", "format:yaml", 0.6f}});
  expect_votes("for x in xs:\n\tprint(x)", 1.0f, {{"code", "format:code_density", 0.5f}});
}

}  // namespace
