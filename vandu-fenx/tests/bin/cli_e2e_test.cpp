// Runs the built fenx with command lines a user would type and checks the
// exit status, which stream was written and the exact text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fenx_run.h"
#include "temp_dir.h"

namespace {

using testsupport::ProgramResult;
using testsupport::run_fenx;
using testsupport::TempDir;

// Builds the exact stderr of a usage error. For example, usage_error("x", "fenx doctor") gives
// "error: x\n\nUsage: fenx doctor\n\nFor more information, try '--help'.\n". A tip, when given,
// sits between the error line and the Usage line, with an empty line before it.
std::string usage_error(const std::string& message, const std::string& usage, const std::string& tip = "") {
  std::string text = "error: " + message + "\n";
  if (!tip.empty()) text += "\n" + tip + "\n";
  return text + "\nUsage: " + usage + "\n\nFor more information, try '--help'.\n";
}

// Each usage line belongs to the innermost command the parser reached. An error after "classify"
// shows classify's usage, not the root one.
const std::string kRootUsage = "fenx [--speed <SPEED>] <COMMAND>";
const std::string kClassifyUsage = "fenx classify [OPTIONS] [PATHS]...";
const std::string kBoundUsage = "fenx tags bound [OPTIONS]";
const std::string kEvalUsage = "fenx eval [OPTIONS] <MANIFEST>";

// Names the stream that must hold the expected text; the other one must stay empty.
enum class Stream { out, err };

struct Case {
  std::vector<std::string> args;
  int status;
  Stream stream;
  std::string text;
};

TEST(FenxCommandLine, StatusStreamAndExactText) {
  // Points worth noting: the quoted value stays raw while the speed message shows it trimmed and
  // lowercased (' TURBO ' becomes 'turbo'). An empty --speed= still reaches the speed parser.
  // Using both --enrich and --label reports '--label' as repeated. 4294967296 is one past the
  // 32-bit maximum. Invalid UTF-8 in an option value or in a command word is rejected as a whole.
  // A stray doctor argument is echoed with U+FFFD in place of the bad byte.
  const Case cases[] = {
      {{"--version"}, 0, Stream::out, "fenx 0.1.0\n"},
      {{"-V"}, 0, Stream::out, "fenx 0.1.0\n"},
      {{"--speed", "turbo", "taxonomy"},
       2,
       Stream::err,
       usage_error(
           "invalid value 'turbo' for '--speed <SPEED>': unknown speed 'turbo' (gentle|balanced|fast)",
           kRootUsage)},
      {{"--speed", " TURBO ", "doctor"},
       2,
       Stream::err,
       usage_error(
           "invalid value ' TURBO ' for '--speed <SPEED>': unknown speed 'turbo' (gentle|balanced|fast)",
           kRootUsage)},
      {{"classify", "--speed="},
       2,
       Stream::err,
       usage_error("invalid value '' for '--speed <SPEED>': unknown speed '' (gentle|balanced|fast)",
                   kClassifyUsage)},
      {{"classify", "--kind", "IMAGE"},
       2,
       Stream::err,
       usage_error("invalid value 'IMAGE' for '--kind <KIND>'\n[possible values: auto, string, image, file]",
                   kClassifyUsage)},
      {{"classify", "--compact", "--compact"},
       2,
       Stream::err,
       usage_error("the argument '--compact' cannot be used multiple times", kClassifyUsage)},
      {{"classify", "--kind=file", "--kind", "image"},
       2,
       Stream::err,
       usage_error("the argument '--kind <KIND>' cannot be used multiple times", kClassifyUsage)},
      {{"models", "download", "--label", "--enrich"},
       2,
       Stream::err,
       usage_error("the argument '--label' cannot be used multiple times", "fenx models download [OPTIONS]")},
      {{"--speed", "fast", "--speed", "gentle", "doctor"},
       2,
       Stream::err,
       usage_error("the argument '--speed <SPEED>' cannot be used multiple times", kRootUsage)},
      {{"tags", "bound", "--min-count=4294967296"},
       2,
       Stream::err,
       usage_error(
           "invalid value '4294967296' for '--min-count <MIN_COUNT>': 4294967296 is not in 0..=4294967295",
           kBoundUsage)},
      {{"tags", "bound", "--threshold", "abc"},
       2,
       Stream::err,
       usage_error("invalid value 'abc' for '--threshold <THRESHOLD>': invalid float literal", kBoundUsage)},
      {{"eval", "--limit=-1", "m.json"},
       2,
       Stream::err,
       usage_error("invalid value '-1' for '--limit <LIMIT>': invalid digit found in string", kEvalUsage)},
      {{"eval"},
       2,
       Stream::err,
       usage_error("the following required arguments were not provided:\n  <MANIFEST>", kEvalUsage)},
      {{"rules", "test"},
       2,
       Stream::err,
       usage_error("the following required arguments were not provided:\n  <TEXT>",
                   "fenx rules test <TEXT>")},
      {{"frobnicate"}, 2, Stream::err, usage_error("unrecognized subcommand 'frobnicate'", kRootUsage)},
      {{"clasify"},
       2,
       Stream::err,
       usage_error("unrecognized subcommand 'clasify'", kRootUsage,
                   "tip: a similar subcommand exists: 'classify'")},
      {{"rules", "list"},
       2,
       Stream::err,
       usage_error("unrecognized subcommand 'list'", "fenx rules [COMMAND]")},
      {{"doctor", "now"}, 2, Stream::err, usage_error("unexpected argument 'now' found", "fenx doctor")},
      {{"eval", "a", "b"}, 2, Stream::err, usage_error("unexpected argument 'b' found", kEvalUsage)},
      {{"classify", "--txet", "x"},
       2,
       Stream::err,
       usage_error("unexpected argument '--txet' found", kClassifyUsage,
                   "tip: a similar argument exists: '--text'")},
      {{"classify", "-x"},
       2,
       Stream::err,
       usage_error("unexpected argument '-x' found", kClassifyUsage,
                   "tip: to pass '-x' as a value, use '-- -x'")},
      {{"classify", "--version"},
       2,
       Stream::err,
       usage_error("unexpected argument '--version' found", kClassifyUsage,
                   "tip: to pass '--version' as a value, use '-- --version'")},
      {{"classify", "--text"},
       2,
       Stream::err,
       usage_error("a value is required for '--text <TEXT>' but none was supplied", kClassifyUsage)},
      {{"classify", "--text", "--stdin"},
       2,
       Stream::err,
       usage_error("a value is required for '--text <TEXT>' but none was supplied", kClassifyUsage,
                   "tip: to pass '--stdin' as the value, use '--text=--stdin'")},
      {{"classify", "--stdin=yes"},
       2,
       Stream::err,
       usage_error("unexpected value 'yes' for '--stdin' found; no more were expected", kClassifyUsage)},
      {{"classify", "--text", "bad \xff byte"},
       2,
       Stream::err,
       usage_error("invalid UTF-8 was detected in one or more arguments", kClassifyUsage)},
      {{"rules", "test", "\xc3("},
       2,
       Stream::err,
       usage_error("invalid UTF-8 was detected in one or more arguments", "fenx rules test <TEXT>")},
      {{"--speed", "fast"},
       2,
       Stream::err,
       usage_error(
           "'fenx' requires a subcommand but one was not provided\n[subcommands: classify, embed, models, "
           "eval, doctor, taxonomy, rules, tags, prompts, label, help]",
           kRootUsage)},
      {{"models", "--speed", "fast"},
       2,
       Stream::err,
       usage_error(
           "'fenx models' requires a subcommand but one was not provided\n[subcommands: download, status, "
           "path, prune, help]",
           "fenx models <COMMAND>")},
      {{"tags", "--speed=low"},
       2,
       Stream::err,
       usage_error(
           "'fenx tags' requires a subcommand but one was not provided\n[subcommands: bound, vectors, help]",
           "fenx tags <COMMAND>")},
      {{"--speed", "\xff", "doctor"},
       2,
       Stream::err,
       usage_error("invalid UTF-8 was detected in one or more arguments", kRootUsage)},
      {{"doctor",
        "ab\xff"
        "cd"},
       2,
       Stream::err,
       usage_error("unexpected argument 'ab\uFFFDcd' found", "fenx doctor")},
      {{"help", "nosuch"}, 2, Stream::err, usage_error("unrecognized subcommand 'nosuch'", kRootUsage)},
      {{"models", "help", "fetch"},
       2,
       Stream::err,
       usage_error("unrecognized subcommand 'fetch'", "fenx models <COMMAND>")},
  };
  // shown rebuilds the argument list only to label failures. Every case runs even after an earlier
  // one fails.
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += " " + a;
    ProgramResult r = run_fenx(c.args);
    EXPECT_EQ(r.status, c.status) << "fenx" << shown;
    // A success must leave stderr empty, and an error must leave stdout empty. Text on the wrong
    // stream fails even when it matches.
    if (c.stream == Stream::out) {
      EXPECT_EQ(r.out, c.text) << "fenx" << shown;
      EXPECT_EQ(r.err, "") << "fenx" << shown;
    } else {
      EXPECT_EQ(r.err, c.text) << "fenx" << shown;
      EXPECT_EQ(r.out, "") << "fenx" << shown;
    }
  }
}

// A command line that parses reaches its command. Whatever the command then
// does, it never fails as a usage error, and a failure ends with one
// "error: " line on standard error and status 1.
TEST(FenxCommandLine, ParsedCommandLinesReachTheirCommand) {
  TempDir dir;
  // The file is named inside a fresh, empty temporary directory, so it does not exist.
  const std::string missing = (dir.path() / "no-such-manifest.json").string();
  // A valid eval command line with a missing manifest must fail at run time with status 1, not as
  // a usage error with status 2.
  ProgramResult failing = run_fenx({"--speed", "gentle", "eval", "--offline", "--no-ml", missing});
  EXPECT_EQ(failing.status, 1);
  // Other output may come before the error line, so "error: " is accepted at the start or right
  // after a newline.
  EXPECT_TRUE(failing.err.starts_with("error: ") || failing.err.find("\nerror: ") != std::string::npos)
      << failing.err;
  EXPECT_TRUE(failing.err.ends_with("\n")) << failing.err;
  EXPECT_EQ(failing.err.find("Usage:"), std::string::npos) << failing.err;

  // Each of these parses: a --speed after a path, a path starting with "-" behind "--", and a path
  // that is not UTF-8, which classify accepts even though --text would refuse it. Any run-time
  // outcome is allowed except status 2.
  const std::vector<std::vector<std::string>> parsed = {
      {"doctor"},
      {"--speed", "gentle", "classify", "--offline", "--no-ml", missing, "--speed", "fast"},
      {"classify", "--offline", "--no-ml", "--", "-x-does-not-exist"},
      {"classify", "--offline", "--no-ml", "not \xff utf8.txt"},
      {"rules"},
      {"label", "--offline", missing},
  };
  for (const auto& args : parsed) {
    ProgramResult r = run_fenx(args);
    EXPECT_NE(r.status, 2) << args.front() << "\n" << r.err;
    if (r.status == 1) {
      // Searching back from size() - 2 skips the final newline, so tail is the last line with its
      // newline. For "warn\nerror: x\n", last_line is 4 and tail is "error: x\n". For a single
      // line, npos keeps the whole string.
      size_t last_line = r.err.rfind('\n', r.err.size() - 2);
      std::string tail = last_line == std::string::npos ? r.err : r.err.substr(last_line + 1);
      EXPECT_TRUE(tail.starts_with("error: ")) << r.err;
      EXPECT_TRUE(tail.ends_with("\n")) << r.err;
    }
  }
}

// A missing command word shows that command's help page, the same one -h
// prints, but on standard error and with status 2.
TEST(FenxCommandLine, MissingCommandShowsHelpOnStandardError) {
  // The empty prefix covers the root command, and the last prefix checks that a global option in
  // front does not change which help page is shown.
  const std::vector<std::vector<std::string>> prefixes = {
      {}, {"models"}, {"tags"}, {"prompts"}, {"--speed", "fast", "models"}};
  for (const auto& prefix : prefixes) {
    std::string shown;
    for (const auto& a : prefix) shown += " " + a;
    std::vector<std::string> with_help = prefix;
    with_help.push_back("-h");
    // The assertions stop the test if -h itself fails, since comparing against a broken help page
    // would prove nothing.
    ProgramResult help = run_fenx(with_help);
    ASSERT_EQ(help.status, 0) << shown;
    ASSERT_NE(help.out.find("\nUsage: fenx "), std::string::npos) << shown;
    ProgramResult bare = run_fenx(prefix);
    EXPECT_EQ(bare.status, 2) << "fenx" << shown;
    EXPECT_EQ(bare.out, "") << "fenx" << shown;
    // Byte-for-byte equality: the same page, moved from stdout to stderr.
    EXPECT_EQ(bare.err, help.out) << "fenx" << shown;
  }
}

// Help can be asked for with --help, the help word, -h after a subcommand, a nested help path,
// help placed between subcommands, or --help after other options. All of them exit 0 with nothing
// on stderr, and only the start of the page is compared.
TEST(FenxCommandLine, HelpGoesToStandardOutput) {
  struct HelpCase {
    std::vector<std::string> args;
    std::string begins_with;
  };
  const HelpCase cases[] = {
      {{"--help"}, "Vandu's local classification pipeline\n\nUsage: fenx [--speed <SPEED>] <COMMAND>\n"},
      {{"help"}, "Vandu's local classification pipeline\n\nUsage: fenx [--speed <SPEED>] <COMMAND>\n"},
      {{"eval", "-h"},
       "Run the evaluation harness over a labeled corpus manifest\n\nUsage: " + kEvalUsage + "\n"},
      {{"help", "tags", "bound"}, "Bound the open-vocabulary tag stream"},
      {{"tags", "help", "bound"}, "Bound the open-vocabulary tag stream"},
      {{"classify", "--compact", "--help"}, "Classify files or stdin"},
  };
  for (const auto& c : cases) {
    ProgramResult r = run_fenx(c.args);
    EXPECT_EQ(r.status, 0) << c.args.front();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(r.out.starts_with(c.begins_with)) << r.out;
  }
  // The help word followed by a command path must print the very same page as --help on that
  // command.
  EXPECT_EQ(run_fenx({"help", "tags", "bound"}).out, run_fenx({"tags", "bound", "--help"}).out);
}

}  // namespace
