// What a successful parse turns into: the speed and the typed command.
#include "bin/cli.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace fenx;

// parse_command_line returns either a Cli or a ParseExit. On an exit, the failure is recorded with
// its status and text, and a default Cli is returned so the remaining checks still run.
Cli parse_ok(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) {
    ADD_FAILURE() << "parse failed with status " << exit->status << ":\n" << exit->text;
    return Cli{};
  }
  return std::get<Cli>(std::move(parsed));
}

// The mirror of parse_ok: a default ParseExit is returned when parsing succeeds against
// expectation.
ParseExit parse_fails(const std::vector<std::string>& args) {
  auto parsed = parse_command_line(args);
  if (auto* exit = std::get_if<ParseExit>(&parsed)) return *exit;
  ADD_FAILURE() << "parse unexpectedly succeeded";
  return ParseExit{};
}

// Reads alternative T from the parsed command. On a mismatch, it reports the index that was
// actually held and returns a default T.
template <class T>
T command_as(const Cli& cli) {
  const T* typed = std::get_if<T>(&cli.command);
  if (!typed) {
    ADD_FAILURE() << "command alternative " << cli.command.index();
    return T{};
  }
  return *typed;
}

// Speed words are trimmed, including the no-break and ideographic spaces in one case, and matched
// without regard to case. full, normal and low map to fast, balanced and gentle. With no --speed
// given, the speed is balanced.
TEST(ParseCommandLine, SpeedWordsAndPlacement) {
  struct Case {
    std::vector<std::string> args;
    Speed expected;
  };
  const Case cases[] = {
      {{"doctor"}, Speed::balanced},
      {{"--speed", " Fast ", "doctor"}, Speed::fast},
      {{"--speed=FULL", "doctor"}, Speed::fast},
      {{"--speed", "normal", "doctor"}, Speed::balanced},
      {{"--speed", "low", "doctor"}, Speed::gentle},
      {{"--speed", "\u00a0Gentle\u3000", "doctor"}, Speed::gentle},
      {{"classify", "--speed", "gentle", "--text", "x"}, Speed::gentle},
      {{"--speed", "gentle", "classify", "--text", "x"}, Speed::gentle},
      // Given before and after the command word, the later one counts.
      {{"--speed", "fast", "classify", "--speed", "gentle"}, Speed::gentle},
      {{"--speed", "gentle", "models", "--speed", "balanced", "download", "--speed", "fast"}, Speed::fast},
      {{"tags", "bound", "--speed", "low"}, Speed::gentle},
  };
  for (const auto& c : cases) {
    // The first argument and the argument count are enough to tell the cases apart in a failure
    // message.
    EXPECT_EQ(parse_ok(c.args).speed, c.expected) << c.args.front() << " " << c.args.size();
  }
}

TEST(ParseCommandLine, ClassifyDefaultsAndPathsInOrder) {
  // Paths keep their order even when options sit between them. Every other field keeps its
  // default: kind "auto", no text and every flag false.
  ClassifyArgs a = command_as<ClassifyArgs>(parse_ok({"classify", "a.png", "--compact", "b.pdf", "c.txt"}));
  ASSERT_EQ(a.paths.size(), 3u);
  EXPECT_EQ(a.paths[0], "a.png");
  EXPECT_EQ(a.paths[1], "b.pdf");
  EXPECT_EQ(a.paths[2], "c.txt");
  EXPECT_EQ(a.kind, "auto");
  EXPECT_TRUE(a.compact);
  EXPECT_FALSE(a.text.has_value());
  EXPECT_FALSE(a.stdin || a.serve || a.label || a.vectors || a.offline || a.no_ml || a.no_ocr ||
               a.no_image_tags);

  ClassifyArgs none = command_as<ClassifyArgs>(parse_ok({"classify"}));
  EXPECT_TRUE(none.paths.empty());

  // Without subcommands of its own, classify reads "help" as a path.
  ClassifyArgs word = command_as<ClassifyArgs>(parse_ok({"classify", "help"}));
  ASSERT_EQ(word.paths.size(), 1u);
  EXPECT_EQ(word.paths[0], "help");

  // After "--", every word is a path, so "--stdin" sets no flag and a space inside an argument
  // stays in the path.
  ClassifyArgs raw =
      command_as<ClassifyArgs>(parse_ok({"classify", "--", "--stdin", "sp ace", "caf\xe9.txt"}));
  ASSERT_EQ(raw.paths.size(), 3u);
  EXPECT_FALSE(raw.stdin);
  // native() compares raw bytes, so no conversion of the path can hide a change.
  EXPECT_EQ(raw.paths[0].native(), "--stdin");
  // Paths keep their bytes even when they are not UTF-8.
  EXPECT_EQ(raw.paths[2].native(), "caf\xe9.txt");

  // "--text=" gives a present, empty text, which is distinct from no --text at all. "-" stays an
  // ordinary path.
  ClassifyArgs text = command_as<ClassifyArgs>(parse_ok({"classify", "--text=", "--kind=image", "-"}));
  EXPECT_EQ(text.text, std::optional<std::string>(""));
  EXPECT_EQ(text.kind, "image");
  ASSERT_EQ(text.paths.size(), 1u);
  EXPECT_EQ(text.paths[0], "-");
}

TEST(ParseCommandLine, EnrichAliasAndHiddenCompatibilityOptions) {
  // --enrich sets the label flag. --enrich-detail accepts any word unchecked, and --enrich-objects
  // is parsed as a plain flag.
  ClassifyArgs a = command_as<ClassifyArgs>(
      parse_ok({"classify", "--enrich", "--enrich-detail", "anything", "--enrich-objects", "--text", "x"}));
  EXPECT_TRUE(a.label);
  EXPECT_EQ(a.enrich_detail, std::optional<std::string>("anything"));
  EXPECT_TRUE(a.enrich_objects);

  auto models = command_as<ModelsCommand>(parse_ok({"models", "download", "--enrich"}));
  ASSERT_TRUE(std::holds_alternative<ModelsDownload>(models));
  EXPECT_TRUE(std::get<ModelsDownload>(models).label);
  auto plain = command_as<ModelsCommand>(parse_ok({"models", "download"}));
  EXPECT_FALSE(std::get<ModelsDownload>(plain).label);
}

TEST(ParseCommandLine, BoundDefaultsGoThroughValueParsing) {
  // The defaults are compared exactly as floats and integers, which works because they pass
  // through the same value parsing as given values.
  BoundArgs b = std::get<BoundArgs>(command_as<TagsCommand>(parse_ok({"tags", "bound"})));
  EXPECT_EQ(b.threshold, 0.85f);
  EXPECT_EQ(b.min_count, 2u);
  EXPECT_FALSE(b.reconcile || b.compact);

  BoundArgs given = std::get<BoundArgs>(command_as<TagsCommand>(
      parse_ok({"tags", "bound", "--threshold", "1e-1", "--min-count=+0", "--reconcile", "--compact"})));
  EXPECT_EQ(given.threshold, 0.1f);
  EXPECT_EQ(given.min_count, 0u);
  EXPECT_TRUE(given.reconcile && given.compact);

  EXPECT_EQ(
      std::get<BoundArgs>(command_as<TagsCommand>(parse_ok({"tags", "bound", "--min-count", "4294967295"})))
          .min_count,
      4294967295u);
}

TEST(ParseCommandLine, EvalLimitZeroDiffersFromAbsent) {
  // The limit is optional, so 0 is stored as a present zero rather than treated as "no limit".
  EvalArgs zero = command_as<EvalArgs>(parse_ok({"eval", "--limit", "0", "corpus/manifest.json"}));
  EXPECT_EQ(zero.limit, std::optional<uint64_t>(0));
  EXPECT_EQ(zero.manifest, "corpus/manifest.json");
  EvalArgs absent = command_as<EvalArgs>(parse_ok({"eval", "m.json", "--report", "r.md", "--json=r.json"}));
  EXPECT_FALSE(absent.limit.has_value());
  EXPECT_EQ(absent.report, std::optional<std::filesystem::path>("r.md"));
  EXPECT_EQ(absent.json, std::optional<std::filesystem::path>("r.json"));

  // A negative limit fails during value parsing with status 2, and the message comes from the
  // integer parser.
  ParseExit negative = parse_fails({"eval", "--limit=-1", "m.json"});
  EXPECT_EQ(negative.status, 2);
  EXPECT_NE(negative.text.find("invalid digit found in string"), std::string::npos) << negative.text;
}

TEST(ParseCommandLine, SubcommandPayloads) {
  // A bare "rules" command gives an empty optional, even when only a global option follows it.
  EXPECT_FALSE(command_as<std::optional<RulesCommand>>(parse_ok({"rules"})).has_value());
  Cli rules_fast = parse_ok({"rules", "--speed", "fast"});
  EXPECT_EQ(rules_fast.speed, Speed::fast);
  EXPECT_FALSE(command_as<std::optional<RulesCommand>>(rules_fast).has_value());
  auto init = command_as<std::optional<RulesCommand>>(parse_ok({"rules", "init"}));
  ASSERT_TRUE(init.has_value());
  EXPECT_TRUE(std::holds_alternative<RulesInit>(*init));
  // The text is a single argument, so "--fast" inside it is never read as an option.
  auto test = command_as<std::optional<RulesCommand>>(parse_ok({"rules", "test", "ship to --fast lane"}));
  ASSERT_TRUE(test.has_value());
  EXPECT_EQ(std::get<RulesTest>(*test).text, "ship to --fast lane");

  // Only the flags given are set; deep keeps its default of false.
  auto prune = command_as<ModelsCommand>(parse_ok({"models", "prune", "--dry-run", "--json"}));
  const auto& p = std::get<PruneArgs>(prune);
  EXPECT_FALSE(p.deep);
  EXPECT_TRUE(p.dry_run && p.json);
  EXPECT_TRUE(
      std::holds_alternative<ModelsStatus>(command_as<ModelsCommand>(parse_ok({"models", "status"}))));
  EXPECT_TRUE(std::holds_alternative<ModelsPath>(command_as<ModelsCommand>(parse_ok({"models", "path"}))));

  auto bake =
      std::get<PromptsBake>(command_as<PromptsCommand>(parse_ok({"prompts", "bake", "--out", "p.json"})));
  EXPECT_EQ(bake.out, std::optional<std::filesystem::path>("p.json"));
  EXPECT_TRUE(
      std::get<TagsVectors>(command_as<TagsCommand>(parse_ok({"tags", "vectors", "--compact"}))).compact);

  EmbedArgs e = command_as<EmbedArgs>(parse_ok({"embed", "--query", "cats", "--serve"}));
  EXPECT_EQ(e.query, std::optional<std::string>("cats"));
  EXPECT_TRUE(e.serve);
  EXPECT_FALSE(e.compact);

  LabelArgs l = command_as<LabelArgs>(parse_ok({"label", "x.png", "--raw", "y.txt", "--offline"}));
  ASSERT_EQ(l.paths.size(), 2u);
  EXPECT_EQ(l.paths[1], "y.txt");
  EXPECT_TRUE(l.raw && l.offline);
  EXPECT_FALSE(l.stdin || l.compact);

  EXPECT_TRUE(std::holds_alternative<DoctorCommand>(parse_ok({"doctor"}).command));
  EXPECT_TRUE(std::holds_alternative<TaxonomyCommand>(parse_ok({"taxonomy"}).command));
}

// Should the definition ever lack a field the conversion reads, the error is
// the conversion's own text, reported like a usage error.
TEST(ParseCommandLine, ConversionReportsFieldsTheDefinitionDidNotProvide) {
  // The matches are built by hand, skipping the argument definition. Each map sets only a command
  // path and a speed, so the conversion itself must notice the missing manifest, the missing
  // subcommand or the unknown subcommand.
  ArgMatches no_manifest;
  no_manifest.command_path = {"eval"};
  no_manifest.values["speed"] = {Speed::fast};
  // cli_from_matches returns a result that is checked with ok() and read with error(). The text is
  // compared exactly.
  auto eval = cli_from_matches(no_manifest);
  ASSERT_FALSE(eval.ok());
  EXPECT_EQ(eval.error(), "the following required argument was not provided: manifest");

  ArgMatches no_sub;
  no_sub.command_path = {"models"};
  no_sub.values["speed"] = {Speed::fast};
  auto models = cli_from_matches(no_sub);
  ASSERT_FALSE(models.ok());
  EXPECT_EQ(models.error(), "a subcommand is required but one was not provided");

  ArgMatches unknown;
  unknown.command_path = {"tags", "merge"};
  unknown.values["speed"] = {Speed::fast};
  auto tags = cli_from_matches(unknown);
  ASSERT_FALSE(tags.ok());
  EXPECT_EQ(tags.error(), "the subcommand 'merge' wasn't recognized");
}

}  // namespace
