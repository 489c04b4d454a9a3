// skill: the built-in text, printed and installed.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/skill_text.h"
#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;

// Binary mode keeps every carriage return, so the installed file compares byte for byte with
// skill_text().
std::string read_file(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

TEST(SkillText, CrlfLinesAndTheOutline) {
  const std::string text(skill_text());
  ASSERT_TRUE(text.ends_with("\r\n"));
  // Each search starts one past the previous line feed, so every line feed in the text is checked,
  // and each must directly follow a carriage return.
  for (std::size_t i = text.find('\n'); i != std::string::npos; i = text.find('\n', i + 1))
    ASSERT_EQ(text[i - 1], '\r') << "bare line feed at byte " << i;
  EXPECT_TRUE(text.starts_with("---\r\nname: vandu\r\ndescription: >-\r\n"));
  // Each heading is searched for only after the previous one was found, so the headings must
  // appear in this order; the surrounding "\r\n" makes each heading fill a whole line.
  std::size_t at = 0;
  for (const char* heading : {"# Vandu CLI", "## Detect + get set up", "## Output + exit codes",
                              "## Reading (always allowed)", "## Writing (allowed, audited)",
                              "## Deletion is locked by default (important)", "## Tips for agents"}) {
    const std::size_t found = text.find(std::string("\r\n") + heading + "\r\n", at);
    ASSERT_NE(found, std::string::npos) << heading;
    // One past the match start skips this heading's own carriage return, so the next search cannot
    // find the same line again.
    at = found + 1;
  }
  // The documented tag example must be one the command line accepts.
  EXPECT_NE(text.find("vandu tag <uid> +ops -- -draft"), std::string::npos);
  // The same tag example without the "--" separator must not appear anywhere in the text.
  EXPECT_EQ(text.find("+ops -draft"), std::string::npos);
}

// The deletion commands the text shows, run as an agent runs them: with no
// terminal on standard input. Each must do what the text says it does.
TEST(SkillText, ItsDeletionCommandsWorkWithoutATerminal) {
  const std::string text(skill_text());
  const std::string uid = "0190f3c2-aaaa-7000-8000-000000000001";
  // Each entry pairs a command as printed in the text with whether running it should leave the
  // vault empty.
  const struct {
    std::string shown;  // the command as the text shows it, between backquotes
    bool deletes;       // whether it removes the item
  } commands[] = {
      {"vandu --dry-run rm <uid> --allow-delete --yes", false},
      {"vandu rm <uid> --allow-delete --yes", true},
      {"vandu purge <uid> --hard --yes", true},
  };
  for (const auto& command : commands) {
    // The command must appear verbatim between backquotes, so the test runs exactly what the text
    // shows.
    ASSERT_NE(text.find("`" + command.shown + "`"), std::string::npos) << command.shown;
    // A fresh run environment and vault for each command, so one deletion cannot affect the next
    // command's count.
    VanduRun vandu;
    testing::VaultFixture vault(vandu.app_dir());
    vault.insert({.uid = uid, .content = std::string("to delete")});
    std::vector<std::string> args;
    // Drops the leading "vandu " and splits on whitespace, putting the real uid in place of the
    // placeholder.
    std::istringstream words(command.shown.substr(std::string("vandu ").size()));
    for (std::string word; words >> word;) args.push_back(word == "<uid>" ? uid : word);
    // run_program with feed_stdin set to false gives the program no standard input; the copied
    // environment points it at the same app folder as the fixture.
    testsupport::ProgramRun program{.executable = VANDU_EXE, .args = args, .feed_stdin = false};
    program.env = vandu.env;
    const auto result = testsupport::run_program(program);
    EXPECT_EQ(result.status, 0) << command.shown << ": " << result.err;
    // The dry-run command must leave the one item in place; the other two must remove it.
    EXPECT_EQ(vault.count("vandus"), command.deletes ? 0 : 1) << command.shown;
  }
}

TEST(Skill, PrintsTheTextInEveryMode) {
  VanduRun vandu;
  // The second argument list adds -q and a --dir; printing ignores both, and the check after the
  // loops shows that no "x" folder is made.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"skill"}, {"-q", "skill", "--dir", "x"}}) {
    const auto r = vandu(args);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(skill_text()));
  }
  // A program asking for JSON gets the text as the one member of its answer.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--json", "skill"}, {"skill", "--ndjson"}}) {
    const auto r = vandu(args);
    EXPECT_EQ(r.status, 0);
    // Comparing parsed JSON ignores layout, so --json and --ndjson both pass as long as the answer
    // holds only the "skill" member.
    EXPECT_EQ(nlohmann::json::parse(r.out), (nlohmann::json{{"skill", std::string(skill_text())}}));
  }
  EXPECT_FALSE(std::filesystem::exists(vandu.root() / "x"));
}

TEST(Skill, InstallTwiceIntoANewFolder) {
  VanduRun vandu;
  const auto target = vandu.root() / "a" / "b" / "c" / "SKILL.md";
  // The second round installs over an existing file in existing folders and must succeed with the
  // same message.
  for (int round = 0; round < 2; ++round) {
    const auto r = vandu({"skill", "--install", "--dir", "a/b/c"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The relative --dir is reported as the full path under vandu.root().
    EXPECT_EQ(r.out, "Installed the vandu skill to " + target.string() +
                         "\nStart a new agent session to pick it up.\n");
  }
  EXPECT_EQ(read_file(target), std::string(skill_text()));
  const auto json = vandu({"--json", "skill", "--install", "--dir=a/b/c"});
  // The --dir=value form is accepted too, and JSON mode prints a pretty-printed object with
  // two-space indentation.
  EXPECT_EQ(json.out, "{\n  \"installed\": true,\n  \"path\": \"" + target.string() + "\"\n}\n");
}

TEST(Skill, DefaultTargetIsUnderHome) {
  VanduRun vandu;
  const auto r = vandu({"skill", "--install"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(vandu.home() / ".claude" / "skills" / "vandu" / "SKILL.md"), std::string(skill_text()));
  // A null value removes HOME from the program's environment, so no default install folder can be
  // found.
  vandu.env["HOME"] = std::nullopt;
  const auto no_home = vandu({"skill", "--install"});
  EXPECT_EQ(no_home.status, 1);
  EXPECT_EQ(no_home.err, "error: could not resolve your home directory\n");
}

TEST(Skill, FailuresCarryTheirContext) {
  VanduRun vandu;
  // A regular file named "file" makes creating the folder "file/sub" fail.
  std::ofstream(vandu.root() / "file") << "x";
  const auto blocked = vandu({"skill", "--install", "--dir", "file/sub"});
  EXPECT_EQ(blocked.status, 1);
  EXPECT_TRUE(blocked.err.starts_with("error: creating file/sub: ")) << blocked.err;
  // A folder where SKILL.md should go makes writing the file fail after the folder step succeeds.
  std::filesystem::create_directories(vandu.root() / "d" / "SKILL.md");
  const auto unwritable = vandu({"--json", "skill", "--install", "--dir", "d"});
  EXPECT_EQ(unwritable.status, 1);
  // The JSON error carries code 1 and names the path as it was given, not the resolved path.
  EXPECT_TRUE(unwritable.err.starts_with("{\"error\":{\"code\":1,\"message\":\"writing d/SKILL.md: "))
      << unwritable.err;
}

}  // namespace
}  // namespace vandu
