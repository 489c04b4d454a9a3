// Stored text that holds control characters reaches a person's terminal
// visibly and harmlessly; JSON output keeps the text as stored.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "util/terminal_text.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using namespace std::string_literals;
using testing::VanduRun;
using testing::VaultFixture;

TEST(TerminalSafe, ControlCharactersBecomeVisible) {
  struct Case {
    std::string text;
    std::string line;  // terminal_safe
    std::string body;  // terminal_safe_body
  };
  const Case cases[] = {
      {"plain caf\xC3\xA9 \xE2\x98\x85", "plain caf\xC3\xA9 \xE2\x98\x85", "plain caf\xC3\xA9 \xE2\x98\x85"},
      {"\x1b]52;c;aGk=\x07\x1b[2J", "\\x1b]52;c;aGk=\\x07\\x1b[2J", "\\x1b]52;c;aGk=\\x07\\x1b[2J"},
      {"a\tb\nc", "a\\x09b\\x0ac", "a\tb\nc"},
      {"one\r\ntwo\rover", "one\\x0d\\x0atwo\\x0dover", "one\r\ntwo\\x0dover"},
      {"nul\0del\x7f"s, "nul\\x00del\\x7f", "nul\\x00del\\x7f"},
      {"c1 \xC2\x9B"
       "31m \xC2\x85",
       "c1 \\x9b31m \\x85", "c1 \\x9b31m \\x85"},                                   // U+009B CSI, U+0085 NEL
      {"\xC2\xA0nbsp \xC2\xBF", "\xC2\xA0nbsp \xC2\xBF", "\xC2\xA0nbsp \xC2\xBF"},  // not controls
      {"raw \x9b byte \xff", "raw \\x9b byte \xff", "raw \\x9b byte \xff"},  // an 8-bit C1 outside UTF-8
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_safe(c.text), c.line) << c.text;
    EXPECT_EQ(terminal_safe_body(c.text), c.body) << c.text;
  }
}

TEST(TerminalSafe, InvisibleAndReorderingCharactersBecomeVisible) {
  struct Case {
    std::string text;
    std::string shown;  // both forms agree: none of these is layout
  };
  const Case cases[] = {
      {"\u202Egpj.exe", "\\u202egpj.exe"},                                     // right-to-left override
      {"a\u202Ab\u202Bc\u202Cd\u202De", "a\\u202ab\\u202bc\\u202cd\\u202de"},  // embeddings, pop
      {"\u2066x\u2067y\u2068z\u2069", "\\u2066x\\u2067y\\u2068z\\u2069"},      // isolates
      {"l\u200Er\u200F\u061C", "l\\u200er\\u200f\\u061c"},                     // marks, Arabic letter mark
      {"zero\u200Bwidth\u2060join", "zero\\u200bwidth\\u2060join"},  // zero-width space, word joiner
      {"\uFEFFbom", "\\ufeffbom"},
      {"soft\u00ADhyphen", "soft\\u00adhyphen"},
      {"line\u2028para\u2029", "line\\u2028para\\u2029"},
      {"hidden\U000E0041\U000E0042", "hidden\\U000e0041\\U000e0042"},  // tag characters
      {"\u0600\u06DD\uFFF9", "\\u0600\\u06dd\\ufff9"},
      // Kept: letters of right-to-left scripts, joiners inside words and
      // emoji, variation selectors, ordinary non-ASCII text.
      {"\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627",
       "\u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"},
      {"\u0645\u06CC\u200C\u062E\u0648\u0627\u0645 \U0001F468\u200D\U0001F469 \u2764\uFE0F",
       "\u0645\u06CC\u200C\u062E\u0648\u0627\u0645 \U0001F468\u200D\U0001F469 \u2764\uFE0F"},
      {"\u6771\u4EAC \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 caf\u00E9",
       "\u6771\u4EAC \u0E2A\u0E27\u0E31\u0E2A\u0E14\u0E35 caf\u00E9"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_safe(c.text), c.shown) << c.text;
    EXPECT_EQ(terminal_safe_body(c.text), c.shown) << c.text;
  }
}

// The rule is the Unicode properties, not a list: every format character
// (Cf) and every other default-ignorable code point is shown, across the
// blocks that hold them; joiners and variation selectors only where they
// join or select.
TEST(TerminalSafe, EveryFormatAndDefaultIgnorableCharacterIsShown) {
  struct Case {
    std::string text;
    std::string shown;
  };
  const Case cases[] = {
      {"a\u0605b\u070Fc\u0891d\u08E2e", "a\\u0605b\\u070fc\\u0891d\\u08e2e"},  // Arabic, Syriac format
      {"\u2061\u2062\u2063\u2064", "\\u2061\\u2062\\u2063\\u2064"},            // invisible operators
      {"x\u206Ay\u206Fz", "x\\u206ay\\u206fz"},                                // deprecated format characters
      {"\uFFF9ruby\uFFFAnote\uFFFB", "\\ufff9ruby\\ufffanote\\ufffb"},         // interlinear annotation
      {"a\U000110BDb\U00013430c\U0001BCA0d\U0001D173e", "a\\U000110bdb\\U00013430c\\U0001bca0d\\U0001d173e"},
      {"\U000E0001lang\U000E007F", "\\U000e0001lang\\U000e007f"},
      // Default-ignorable, not Cf: the combining grapheme joiner, the
      // Hangul fillers and the Khmer inherent vowels print as nothing.
      {"g\u034Foogle", "g\\u034foogle"},
      {"\u115F\u1160\u3164\uFFA0name", "\\u115f\\u1160\\u3164\\uffa0name"},
      {"\u1780\u17B4\u17B5", "\u1780\\u17b4\\u17b5"},
      {"reserved\u2065\uFFF0\U000E0080", "reserved\\u2065\\ufff0\\U000e0080"},
      // Joiners where they join nothing are shown.
      {"pay\u200Dpal a\u200Cb", "pay\\u200dpal a\\u200cb"},
      {"\u200D\U0001F600\u200D", "\\u200d\U0001F600\\u200d"},
      {"\u0645\u200D", "\u0645\\u200d"},
      // A run of selectors after one character hides data: all but the first are shown.
      {"a\uFE00\uFE01\U000E0100", "a\uFE00\\ufe01\\U000e0100"},
      {"\uFE0Fstart", "\\ufe0fstart"},
      // Kept: emoji sequences and the joiners of scripts that need them.
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"\U0001F3F3\uFE0F\u200D\U0001F308 \u2764\uFE0F\u200D\U0001F525",
       "\U0001F3F3\uFE0F\u200D\U0001F308 \u2764\uFE0F\u200D\U0001F525"},
      {"1\uFE0F\u20E3 \U0001F44D\U0001F3FD \U0001F1EF\U0001F1F5",
       "1\uFE0F\u20E3 \U0001F44D\U0001F3FD \U0001F1EF\U0001F1F5"},
      {"\u0915\u094D\u200D\u0937 \u0D23\u0D4D\u200D", "\u0915\u094D\u200D\u0937 \u0D23\u0D4D\\u200d"},
      {"\u845B\U000E0100 \u1820\u180B", "\u845B\U000E0100 \u1820\u180B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(terminal_safe(c.text), c.shown) << c.text;
    EXPECT_EQ(terminal_safe_body(c.text), c.shown) << c.text;
  }
  EXPECT_EQ(hidden_replaced("pay\u200Dpal\u034F\u3164.txt", '_'), "pay_pal__.txt");
  EXPECT_EQ(hidden_replaced("\U0001F468\u200D\U0001F469.png", '_'), "\U0001F468\u200D\U0001F469.png");
}

bool has_raw_control(const std::string& text, bool body) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool crlf = c == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
    const bool layout = c == '\n' || (body && (c == '\t' || crlf));
    if ((c < 0x20 && !layout) || c == 0x7f) return true;
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9f)
      return true;
  }
  return false;
}

TEST(TerminalSafeCli, StoredEscapesNeverReachTheTerminal) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const std::string attack = "\x1b]52;c;cm0gLXJmIH4=\x07\x1b[2J";
  vault.insert({.uid = "0190f3c2-evil",
                .kind = "str\x1b[31m"s,
                .filename = "f\x1b[1A.txt"s,
                .tags = "[\"\\u001b[5m\"]"s,
                .user_tags = "[\"w\\u009b1m\"]"s,
                .title = "Invoice " + attack,
                .note = "note\x07"s,
                .content = "body line\n\tindented " + attack + "\r\nend\xC2\x9b"});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"list"}, {"search", "invoice"}, {"get", "0190f3c2-evil"}, {"tags"}}) {
    const auto result = run(args);
    ASSERT_EQ(result.status, 0) << args[0] << ": " << result.err;
    EXPECT_FALSE(has_raw_control(result.out, args[0] == "get")) << args[0] << ": " << result.out;
  }
  EXPECT_NE(run({"get", "0190f3c2-evil"})
                .out.find("\n\tindented \\x1b]52;c;cm0gLXJmIH4=\\x07\\x1b[2J\r\nend\\x9b\n"),
            std::string::npos);
  EXPECT_NE(run({"list"}).out.find("Invoice \\x1b]52;c;cm0gLXJmIH4=\\x07\\x1b[2J  #w\\x9b1m #\\x1b[5m"),
            std::string::npos);

  // JSON keeps the stored text: its escapes are the JSON reader's business.
  const auto json = run({"--json", "get", "0190f3c2-evil"});
  ASSERT_EQ(json.status, 0);
  EXPECT_EQ(nlohmann::json::parse(json.out)["title"], "Invoice " + attack);
  const auto listed = run({"--ndjson", "list"});
  EXPECT_EQ(nlohmann::json::parse(listed.out)["user_tags"][0],
            "w\xC2\x9b"
            "1m");
}

TEST(TerminalSafeCli, ReorderedTitlesAndNamesShowTheirControls) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-rtlo",
                .user_tags = "[\"\u200Bwork\"]"s,
                .title = "invoice \u202Egpj.exe"s,
                .content = "\uFEFFbody \u2066x\u2069"s,
                .attachments = R"([{"id":"a1","name":"\u202Etxt.exe","size":0}])"s});
  EXPECT_NE(run({"list"}).out.find("invoice \\u202egpj.exe  #\\u200bwork"), std::string::npos);
  const auto got = run({"get", "0190f3c2-rtlo"});
  EXPECT_NE(got.out.find("\\ufeffbody \\u2066x\\u2069"), std::string::npos) << got.out;
  EXPECT_NE(got.out.find("\\u202etxt.exe"), std::string::npos) << got.out;
  EXPECT_EQ(got.out.find("\u202E"), std::string::npos) << got.out;
  // JSON and a raw read into a pipe keep the stored text.
  EXPECT_EQ(nlohmann::json::parse(run({"--json", "get", "0190f3c2-rtlo"}).out)["title"],
            "invoice \u202Egpj.exe");
  EXPECT_EQ(run({"get", "--raw", "0190f3c2-rtlo"}).out, "\uFEFFbody \u2066x\u2069");
}

// Runs vandu with standard output on a fresh pseudo-terminal and returns
// what reached it.
std::string stdout_on_terminal(const VanduRun& run, const std::vector<std::string>& args) {
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  if (pid == 0) {
    for (const auto& [name, value] : run.env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    std::vector<char*> argv{const_cast<char*>(VANDU_EXE)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(VANDU_EXE, argv.data());
    _exit(127);
  }
  std::string out;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // EIO once the child has closed the terminal
    out.append(buffer, static_cast<std::size_t>(got));
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  return out;
}

TEST(TerminalSafeCli, RawContentOnATerminalCannotSetTheClipboard) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-osc", .content = "copy \x1b]52;c;cm0gLXJmIH4=\x07 \u202Eend"s});
  const std::string shown = stdout_on_terminal(run, {"get", "--raw", "0190f3c2-osc"});
  EXPECT_EQ(shown.find('\x1b'), std::string::npos) << shown;
  EXPECT_NE(shown.find("copy \\x1b]52;c;cm0gLXJmIH4=\\x07 \\u202eend"), std::string::npos) << shown;
  // Into a pipe, raw stays raw.
  EXPECT_EQ(run({"get", "--raw", "0190f3c2-osc"}).out, "copy \x1b]52;c;cm0gLXJmIH4=\x07 \u202Eend");
}

// A file exported to standard output is the stored bytes in a pipe, and on
// a terminal its escape sequences are shown instead of obeyed: a single
// blob and one attachment of a bundle alike.
TEST(TerminalSafeCli, AnExportToATerminalCannotSetTheClipboard) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const std::string bytes =
      "pic \x1b]52;c;cm0gLXJmIH4=\x07\xC2\x9b"
      "2J \u202Eend\n";
  std::filesystem::create_directories(run.app_dir() / "blobs");
  std::ofstream(run.app_dir() / "blobs" / "k1", std::ios::binary) << bytes;
  std::ofstream(run.app_dir() / "blobs" / "k2", std::ios::binary) << "ab" << bytes;
  vault.insert({.uid = "0190f3c2-one", .blob_key = "k1"s, .have_blob = int64_t{1}});
  const nlohmann::json manifest = {{{"id", "a1"}, {"name", "a.txt"}, {"size", 2}},
                                   {{"id", "a2"}, {"name", "b.txt"}, {"size", bytes.size()}}};
  vault.insert(
      {.uid = "0190f3c2-two", .blob_key = "k2"s, .have_blob = int64_t{1}, .attachments = manifest.dump()});
  const std::vector<std::vector<std::string>> exports = {
      {"export", "0190f3c2-one", "-"}, {"export", "0190f3c2-two", "-", "--attachment", "a2"}};
  for (const auto& args : exports) {
    const std::string shown = stdout_on_terminal(run, args);
    EXPECT_EQ(shown.find('\x1b'), std::string::npos) << args[1] << ": " << shown;
    EXPECT_NE(shown.find("pic \\x1b]52;c;cm0gLXJmIH4=\\x07\\x9b2J \\u202eend"), std::string::npos)
        << args[1] << ": " << shown;
    EXPECT_EQ(run(args).out, bytes) << args[1];
  }
}

TEST(TerminalSafeCli, ErrorMessagesAreMadeSafeToo) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const auto result = run({"get", "\x1b[2Jx"});
  EXPECT_EQ(result.status, 4);
  EXPECT_EQ(result.err, "error: no vandu matching '\\x1b[2Jx'\n");
}

// Every human line that names an item, a tag or a path: reports, dry-run
// notices and the folders of status and where, whatever the text came from
// (the vault, the command line, the environment).
TEST(TerminalSafeCli, ReportsNoticesAndFoldersAreMadeSafe) {
  const std::string hostile = "\x1b]0;t\x07\u202E\u200B";
  const std::string shown = "\\x1b]0;t\\x07\\u202e\\u200b";
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-" + hostile, .user_tags = nlohmann::json::array({"t" + hostile}).dump()});
  run.env["VANDU_ALLOW_DELETE"] = "1";
  run.env["VANDU_ALLOW_PURGE"] = "1";
  struct Case {
    std::vector<std::string> args;
    std::string line;  // the line expected on standard output or error
  };
  const Case cases[] = {
      {{"--dry-run", "tag-rm", "t" + hostile}, "[dry-run] would remove #t" + shown + " from 1 vandu(s)\n"},
      {{"--dry-run", "rm", "0190f3c2-"},
       "[dry-run] would delete 0190f3c2-" + shown + " (with local trash backup)\n"},
      {{"--dry-run", "--yes", "purge", "--hard", "0190f3c2-"},
       "[dry-run] would PERMANENTLY purge 0190f3c2-" + shown + " (no backup)\n"},
      {{"tag-rm", "t" + hostile}, "removed #t" + shown + " from 1 vandu(s)\n"},
      {{"--yes", "purge", "--hard", "0190f3c2-"}, "purged 0190f3c2-" + shown + " (permanent)\n"},
  };
  for (const Case& c : cases) {
    const auto result = run(c.args);
    EXPECT_EQ(result.status, 0) << c.args[1] << ": " << result.err;
    EXPECT_NE((result.out + result.err).find(c.line), std::string::npos)
        << c.args[1] << ": " << result.out << result.err;
    EXPECT_EQ((result.out + result.err).find('\x1b'), std::string::npos) << c.args[1];
  }
  run.env["VANDU_APP_DIR"] = (run.root() / ("missing" + hostile)).string();
  for (const std::string command : {"status", "where"}) {
    const auto result = run({command});
    EXPECT_EQ(result.status, 0) << command;
    EXPECT_NE(result.out.find("missing" + shown), std::string::npos) << command << ": " << result.out;
    EXPECT_EQ(result.out.find('\x1b'), std::string::npos) << command;
  }
}

// Whatever a user or a script types into an argument comes back in the
// error's plain text made visible and on the error's own line, whether the
// parser refused the command line or the command failed, and unchanged in
// the JSON error's message.
TEST(TerminalSafeCli, TypedTextInEveryErrorIsShownOnItsLine) {
  const std::string typed = "a\x1b[2J\nerror: forged\t\u202E\u2028z";
  const std::string shown = "a\\x1b[2J\\x0aerror: forged\\x09\\u202e\\u2028z";
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-0001"});
  struct Case {
    std::vector<std::string> args;  // "{}" is replaced by the typed text
    int status;
  };
  const Case cases[] = {
      {{"get", "0190f3c2-0001", "{}"}, 2},        // an argument too many
      {{"{}"}, 2},                                // no such command
      {{"help", "{}"}, 2},                        // help for no such command
      {{"search", "x", "--sort", "{}"}, 2},       // outside the value list
      {{"search", "x", "--limit", "{}"}, 2},      // not a number
      {{"list", "--json={}"}, 2},                 // a value for a flag
      {{"list", "--{}"}, 2},                      // no such option
      {{"list", "-{}"}, 2},                       // no such short flag
      {{"get", "{}"}, 4},                         // no such item
      {{"tag", "{}", "+t"}, 4},                   // no such item to change
      {{"search", "x", "--after", "{}"}, 2},      // no date
      {{"import", "missing-{}.ndjson"}, 1},       // a file that is not there
      {{"add", "x", "--file", "missing-{}"}, 1},  // a file to attach that is not there
  };
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (std::string arg : c.args) {
      if (const auto at = arg.find("{}"); at != std::string::npos) arg.replace(at, 2, typed);
      args.push_back(arg);
    }
    const std::string name = c.args.front() + " " + (c.args.size() > 1 ? c.args[1] : "");
    const auto plain = run(args);
    EXPECT_EQ(plain.status, c.status) << name << ": " << plain.err;
    EXPECT_NE(plain.err.find(shown), std::string::npos) << name << ": " << plain.err;
    EXPECT_EQ(plain.err.find('\x1b'), std::string::npos) << name;
    EXPECT_EQ(plain.err.find("\u202E"), std::string::npos) << name;
    EXPECT_EQ(plain.err.find("\nerror: forged"), std::string::npos) << name << ": " << plain.err;

    args.insert(args.begin(), "--json");
    const auto json = run(args);
    EXPECT_EQ(json.status, c.status) << name;
    const auto report = nlohmann::json::parse(json.err, nullptr, false);
    ASSERT_TRUE(report.is_object()) << name << ": " << json.err;
    EXPECT_NE(report["error"]["message"].get<std::string>().find(typed), std::string::npos)
        << name << ": " << json.err;
  }
}

}  // namespace
}  // namespace vandu
