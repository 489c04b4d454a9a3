// Machine output: under --ndjson every command that prints a JSON result
// prints one compact object on one line, the same object --json prints
// pretty; command-line usage errors under --json or --ndjson are the one
// JSON error object that every other error is.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* kUid = "0190f3c2-aaaa-7000-8000-000000000001";

TEST(Ndjson, EveryJsonResultIsOneCompactLine) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = kUid, .user_tags = std::string(R"(["ops"])"), .content = std::string("hello")});
  run.env["VANDU_ALLOW_DELETE"] = "1";
  run.env["VANDU_ALLOW_PURGE"] = "1";
  const std::vector<std::vector<std::string>> commands = {
      {"status"},
      {"where"},
      {"tags"},
      {"get", kUid},
      {"--dry-run", "add", "text"},
      {"--dry-run", "tag", kUid, "+x"},
      {"--dry-run", "edit", kUid, "--title", "t"},
      {"--dry-run", "promote", kUid},
      {"--dry-run", "import", "-"},
      {"--dry-run", "rm", kUid},
      {"--dry-run", "tag-rm", "ops"},
      {"skill", "--install", "--dir", (run.root() / "skill").string()},
      {"skill"},
      {"completions", "fish"},
      {"--version"},
      {"--help"},
      {"help", "tag-rm"},
      {"rm", "--help"},
  };
  for (const auto& args : commands) {
    std::vector<std::string> json_args = {"--json"}, ndjson_args = {"--ndjson"};
    json_args.insert(json_args.end(), args.begin(), args.end());
    ndjson_args.insert(ndjson_args.end(), args.begin(), args.end());
    const std::string input = "{\"content\":\"x\"}\n";
    const auto pretty = run(json_args, input);
    const auto compact = run(ndjson_args, input);
    ASSERT_EQ(compact.status, 0) << args[0] << ": " << compact.err;
    ASSERT_FALSE(compact.out.empty()) << args[0];
    EXPECT_EQ(compact.out.find('\n'), compact.out.size() - 1) << args[0] << ": " << compact.out;
    const auto value = nlohmann::ordered_json::parse(compact.out);
    EXPECT_EQ(compact.out, value.dump() + "\n") << args[0];
    // The dry runs of add, import and rm make new uids or notices on each run.
    const bool repeatable = args[0] != "--dry-run" || args[1] == "tag" || args[1] == "edit" ||
                            args[1] == "promote" || args[1] == "tag-rm";
    if (repeatable) {
      EXPECT_EQ(value, nlohmann::ordered_json::parse(pretty.out)) << args[0];
    }
  }
}

TEST(UsageErrors, UnderJsonTheyAreTheJsonErrorObject) {
  VanduRun run;
  struct Case {
    std::vector<std::string> args;
    std::string message_start;
  };
  const std::vector<Case> cases = {
      {{"--json"}, "'vandu' requires a subcommand but one was not provided"},
      {{"--ndjson", "get"}, "the following required arguments were not provided:\n  <UID>"},
      {{"nosuch", "--json"}, "unrecognized subcommand 'nosuch'"},
      {{"search", "--sort", "bogus", "--json"}, "invalid value 'bogus' for '--sort <SORT>'"},
      {{"-v", "--json", "list", "--limit", "-1"},
       "a value is required for '--limit <LIMIT>' but none was supplied"},
  };
  for (const Case& c : cases) {
    const auto result = run(c.args);
    EXPECT_EQ(result.status, 2) << c.args[0];
    EXPECT_EQ(result.out, "");
    ASSERT_EQ(result.err.find('\n'), result.err.size() - 1) << result.err;
    const auto error = nlohmann::json::parse(result.err);
    EXPECT_EQ(error["error"]["code"], 2);
    EXPECT_TRUE(error["error"]["message"].get<std::string>().starts_with(c.message_start)) << result.err;
    EXPECT_EQ(result.err, error.dump() + "\n");
  }
  // Quiet comes before JSON, as for every other error; help stays text.
  EXPECT_TRUE(run({"-vq", "--json", "nosuch"}).err.starts_with("error: unrecognized subcommand")) << "quiet";
  EXPECT_TRUE(run({"--json", "nosuch", "--", "--ndjson"}).err.starts_with("{\"error\":"));
  EXPECT_TRUE(run({"nosuch", "--", "--json"}).err.starts_with("error: "));
  // Help and the version are answers: text for people, one JSON object under --json.
  const auto help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Search, add, tag")) << help.out;
  EXPECT_EQ(nlohmann::json::parse(run({"--json", "--help"}).out)["help"], help.out);
  EXPECT_EQ(run({"-V"}).out, "vandu 0.1.0\n");
  EXPECT_EQ(run({"--ndjson", "-V"}).out, "{\"name\":\"vandu\",\"version\":\"0.1.0\"}\n");
  const auto script = run({"completions", "bash"});
  const auto answer = nlohmann::json::parse(run({"--json", "completions", "bash"}).out);
  EXPECT_EQ(answer["script"], script.out);
  EXPECT_EQ(answer["shell"], "bash");
}

}  // namespace
}  // namespace vandu
