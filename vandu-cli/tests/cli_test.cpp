// The command line: parsing rules, output-mode choice, help, version and
// usage errors, checked on the parser and on the built program.
#include <gtest/gtest.h>

#include "cli/args.h"
#include "cli/command_table.h"
#include "cli/parser.h"
#include "main/app.h"
#include "vandu_run.h"

namespace vandu {
namespace {

using cli::ParsedCli;
using cli::ParseExit;

// Takes the words by value so a test can pass a brace list.
cli::ParseOutcome parse(std::vector<std::string> words) { return cli::parse_command_line(words); }

// On an early exit, this records a non-fatal failure with the exit text and returns a default
// ParsedCli. The test then carries on, and its checks run against default values.
ParsedCli parsed(const cli::ParseOutcome& outcome) {
  if (const auto* p = std::get_if<ParsedCli>(&outcome)) return *p;
  ADD_FAILURE() << "expected a parsed command, got: " << std::get<ParseExit>(outcome).text;
  return ParsedCli{};
}

// The early-exit text of an outcome.
std::string exit_text(const cli::ParseOutcome& outcome) {
  const auto* exit = std::get_if<ParseExit>(&outcome);
  return exit == nullptr ? std::string() : exit->text;
}

// A parsed outcome yields -1, which matches neither a success (0) nor a usage (2) status.
int exit_status(const cli::ParseOutcome& outcome) {
  const auto* exit = std::get_if<ParseExit>(&outcome);
  return exit == nullptr ? -1 : exit->status;
}

TEST(CommandTable, HasTheNineteenCommandsInOrder) {
  const std::vector<std::string> expected = {
      "status", "where",   "skill",     "search", "get",    "list", "export", "tags",  "add",        "tag",
      "edit",   "promote", "unpromote", "copy",   "import", "rm",   "tag-rm", "purge", "completions"};
  std::vector<std::string> names;
  for (const auto& command : cli::command_table()) {
    // Each command's id must equal its position, so an id can index the table directly.
    EXPECT_EQ(static_cast<std::size_t>(command.id), names.size());
    names.emplace_back(command.name);
  }
  EXPECT_EQ(names, expected);
}

TEST(Parser, GlobalFlagsBeforeOrAfterTheCommand) {
  // Global flags are accepted on either side of the command name and interleaved with its
  // arguments. -v counts add up across occurrences: "-vv" and two separate "-v" both give 2.
  for (const auto& words : std::vector<std::vector<std::string>>{
           {"--json", "-vv", "get", "abc", "--dry-run"}, {"get", "-v", "abc", "--json", "-v", "--dry-run"}}) {
    const ParsedCli p = parsed(parse(words));
    EXPECT_EQ(p.command, cli::CommandId::Get);
    EXPECT_TRUE(p.globals.json);
    EXPECT_TRUE(p.globals.dry_run);
    EXPECT_EQ(p.globals.verbose, 2);
    EXPECT_EQ(get_args_from(p.args).uid, "abc");
  }
}

TEST(Parser, ShortFlagsCluster) {
  // The cluster splits into -q, -y and three -v.
  const ParsedCli p = parsed(parse({"-qyvvv", "status"}));
  EXPECT_TRUE(p.globals.quiet);
  EXPECT_TRUE(p.globals.yes);
  EXPECT_EQ(p.globals.verbose, 3);
}

TEST(Parser, SearchArgumentsWithDefaultsAndRepeats) {
  // Repeated --tag values accumulate in order, in both space and "=" forms. A leading "+" on a
  // number is accepted, so "+7" gives 7.
  const ParsedCli p = parsed(parse({"search", "hello world", "--tag", "a", "--tag=b", "--limit", "+7",
                                    "--sort=oldest", "--after", "2024-01-01"}));
  const SearchArgs args = search_args_from(p.args);
  EXPECT_EQ(args.query, "hello world");
  EXPECT_EQ(args.tag, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(args.limit, 7u);
  EXPECT_EQ(args.offset, 0u);
  EXPECT_EQ(args.sort, SortOrder::Oldest);
  EXPECT_EQ(args.after, "2024-01-01");
  EXPECT_FALSE(args.before.has_value());

  // With no arguments, the query stays absent, the limit is 50, the offset 0 and the sort is
  // relevance.
  const SearchArgs defaults = search_args_from(parsed(parse({"search"})).args);
  EXPECT_FALSE(defaults.query.has_value());
  EXPECT_EQ(defaults.limit, 50u);
  EXPECT_EQ(defaults.sort, SortOrder::Relevance);
}

TEST(Parser, HyphenRule) {
  // A removal spec before "--" is an option the command does not have.
  EXPECT_EQ(exit_status(parse({"tag", "x", "+ops", "-draft"})), 2);
  const TagArgs args = tag_args_from(parsed(parse({"tag", "x", "+ops", "--", "-draft"})).args);
  EXPECT_EQ(args.uid, "x");
  EXPECT_EQ(args.specs, (std::vector<std::string>{"+ops", "-draft"}));
  // A lone "-" is a value; an option value beginning with "-" needs "=".
  EXPECT_EQ(import_args_from(parsed(parse({"import", "-"})).args).file, "-");
  // "-t" is taken as an option rather than the value, so --title has no value and the parse fails.
  EXPECT_EQ(exit_status(parse({"edit", "x", "--title", "-t"})), 2);
  EXPECT_EQ(edit_args_from(parsed(parse({"edit", "x", "--title=-t"})).args).title, "-t");
}

TEST(Parser, UsageErrors) {
  // Every case must end as an early exit with status 2, written to standard error and starting
  // with "error: ".
  const std::vector<std::vector<std::string>> cases = {
      {"--json"},                                   // options without a command
      {"nope"},                                     // no such command
      {"get"},                                      // missing required argument
      {"get", "a", "b"},                            // extra positional
      {"get", "a", "--bogus"},                      // unknown option
      {"search", "--sort", "best"},                 // outside the value list
      {"list", "--limit", "ten"},                   // not a number
      {"list", "--limit=-1"},                       // negative
      {"list", "--limit", "18446744073709551616"},  // past 64 bits
      {"list", "--limit", "+"},                     // sign alone
      {"list", "--limit"},                          // value missing
      {"completions", "tcsh"},                      // outside the shell list
      {"get", "a", "--raw", "--raw"},               // a flag twice
      {"get", "a", "--raw=yes"},                    // a flag with a value
      {"get", "a", "--version"},                    // version belongs to the root
  };
  for (const auto& words : cases) {
    const auto outcome = parse(words);
    // ASSERT ends the test at the first parsed outcome, before std::get could throw on it.
    ASSERT_TRUE(std::holds_alternative<ParseExit>(outcome)) << words.front();
    const auto& exit = std::get<ParseExit>(outcome);
    EXPECT_EQ(exit.status, 2) << exit.text;
    EXPECT_FALSE(exit.to_stdout);
    EXPECT_TRUE(exit.text.starts_with("error: ")) << exit.text;
  }
}

TEST(Parser, SortErrorNamesTheThreeOrders) {
  const std::string text = exit_text(parse({"search", "q", "--sort", "best"}));
  // The error lists the allowed sort values in this order.
  EXPECT_NE(text.find("relevance, newest, oldest"), std::string::npos) << text;
}

TEST(Parser, RmAndTagWithoutValuesPassTheParser) {
  // The parser does not require uids for rm or specs for tag.
  EXPECT_TRUE(rm_args_from(parsed(parse({"rm"})).args).uids.empty());
  EXPECT_TRUE(tag_args_from(parsed(parse({"tag", "x"})).args).specs.empty());
  EXPECT_EQ(rm_args_from(parsed(parse({"rm", "a", "b", "--allow-delete"})).args).uids.size(), 2u);
}

TEST(Parser, HelpAndVersionGoToStandardOutput) {
  // Help and version are early exits with status 0 on standard output. This holds whether they are
  // asked as a flag, through the "help" command, or after a command name.
  for (const auto& words : std::vector<std::vector<std::string>>{{"--help"},
                                                                 {"-h"},
                                                                 {"help"},
                                                                 {"help", "get"},
                                                                 {"get", "--help"},
                                                                 {"tag", "-h"},
                                                                 {"--version"},
                                                                 {"-V"}}) {
    const auto outcome = parse(words);
    ASSERT_TRUE(std::holds_alternative<ParseExit>(outcome));
    EXPECT_EQ(std::get<ParseExit>(outcome).status, 0);
    EXPECT_TRUE(std::get<ParseExit>(outcome).to_stdout);
  }
  // The long flag shows the long description and "-h" the short one.
  EXPECT_NE(exit_text(parse({"--help"})).find(cli::kProgramLongAbout), std::string::npos);
  EXPECT_NE(exit_text(parse({"-h"})).find(cli::kProgramAbout), std::string::npos);
  const std::string tag_help = exit_text(parse({"help", "tag"}));
  // The help for tag shows the "--" form needed for removal specs.
  EXPECT_NE(tag_help.find("`tag <uid> +ops -- -draft`"), std::string::npos) << tag_help;
  // Search has tag, date and Vault filters and no kind filter; its help says so.
  for (const auto& words : std::vector<std::vector<std::string>>{{"search", "--help"}, {"--help"}}) {
    const std::string help = exit_text(parse(words));
    EXPECT_NE(help.find("Search the vault (FTS5 + bm25). Supports tag:/date/vault filters"),
              std::string::npos)
        << help;
    // Neither help text mentions "kind" anywhere.
    EXPECT_EQ(help.find("kind"), std::string::npos) << help;
  }
}

TEST(OutputMode, QuietBeforeNdjsonBeforeJson) {
  struct ModeCase {
    bool json, ndjson, quiet;
    OutputMode mode;
  };
  // These rows show quiet overriding both JSON forms, and ndjson overriding json.
  const ModeCase cases[] = {{false, false, false, OutputMode::Human},
                            {true, false, false, OutputMode::Json},
                            {true, true, false, OutputMode::Ndjson},
                            {true, false, true, OutputMode::Quiet},
                            {true, true, true, OutputMode::Quiet}};
  for (const ModeCase& c : cases) {
    cli::GlobalArgs g;
    g.json = c.json;
    g.ndjson = c.ndjson;
    g.quiet = c.quiet;
    // Printing the three flags identifies the failing row.
    EXPECT_EQ(choose_output_mode(g), c.mode) << c.json << c.ndjson << c.quiet;
  }
}

TEST(ErrorReport, PlainAndJsonForms) {
  // The plain report is one line: a line feed inside the message is shown, not obeyed.
  const Error not_found = exit_error(kExitNotFound, "no \"x\"\nhere");
  // The plain form escapes the line feed as "\x0a" so the report stays one line. Quiet mode still
  // prints the plain error.
  EXPECT_EQ(error_report(not_found, OutputMode::Human), "error: no \"x\"\\x0ahere\n");
  EXPECT_EQ(error_report(not_found, OutputMode::Quiet), "error: no \"x\"\\x0ahere\n");
  // The JSON form uses standard JSON escapes and carries kExitNotFound, which appears here as code
  // 4.
  EXPECT_EQ(error_report(not_found, OutputMode::Json),
            "{\"error\":{\"code\":4,\"message\":\"no \\\"x\\\"\\nhere\"}}\n");
  // NDJSON writes the same single-line object as JSON.
  EXPECT_EQ(error_report(not_found, OutputMode::Ndjson), error_report(not_found, OutputMode::Json));

  // Context keeps the status of the ExitError inside and joins the chain.
  const Error wrapped = Error(exit_error(kExitUsage, "inner")).context("outer");
  // The status 2 from kExitUsage survives the wrapping, and the messages join as "outer: inner".
  EXPECT_EQ(wrapped.exit_status(), 2);
  EXPECT_EQ(error_report(wrapped, OutputMode::Human), "error: outer: inner\n");
  const Error plain = Error("Permission denied").context("writing /x");
  // An error with no ExitError inside reports code 1.
  EXPECT_EQ(error_report(plain, OutputMode::Json),
            "{\"error\":{\"code\":1,\"message\":\"writing /x: Permission denied\"}}\n");
}

// The built program's answer to a command line: its status, its whole
// standard output, and its standard error (whole, its start or a part).
TEST(Program, StatusAndStreams) {
  // Selects how standard error is compared: whole text, prefix or substring.
  enum class Match { whole, start, part };
  struct ProgramCase {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
    Match err_match = Match::whole;
  };
  // The cases cover no arguments, options without a command, --version, and a vault failure ahead
  // of a uid lookup.
  const ProgramCase cases[] = {
      // No arguments: the help on standard error, as a usage error.
      {{}, 2, "", "Usage: vandu [OPTIONS] <COMMAND>", Match::part},
      {{"--json"}, 2, "", "{\"error\":{\"code\":2,\"message\":\"'vandu' requires a subcommand", Match::start},
      {{"--version"}, 0, "vandu 0.1.0\n", ""},
      // Opening the vault comes before looking up the uid.
      {{"--json", "get", "x"}, 3, "", "{\"error\":{\"code\":3,", Match::start},
  };
  for (const ProgramCase& c : cases) {
    // A new runner is built for each case.
    testing::VanduRun vandu;
    const auto r = vandu(c.args);
    // Failures are labelled by the first argument, or "(none)" for an empty command line.
    const std::string shown = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(r.status, c.status) << shown;
    EXPECT_EQ(r.out, c.out) << shown;
    switch (c.err_match) {
      case Match::whole:
        EXPECT_EQ(r.err, c.err) << shown;
        break;
      case Match::start:
        EXPECT_TRUE(r.err.starts_with(c.err)) << shown << ": " << r.err;
        break;
      case Match::part:
        EXPECT_NE(r.err.find(c.err), std::string::npos) << shown << ": " << r.err;
        break;
    }
  }
}

}  // namespace
}  // namespace vandu
