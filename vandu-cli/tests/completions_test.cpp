// completions: every shell gets a script built from the command table.
#include <gtest/gtest.h>

#include <fstream>

#include "cli/command_table.h"
#include "vandu_run.h"

namespace vandu {
namespace {

using testing::VanduRun;

// Only checks that something exists at the path, not that it can be run; the zsh and fish tests
// below use it to skip a shell that is not installed.
bool shell_available(const std::string& path) { return std::filesystem::exists(path); }

// Each command name and value word is found by plain substring search anywhere in the script, so
// the test proves the words are present, not where they appear.
TEST(Completions, EveryShellNamesEveryCommandAndValueList) {
  VanduRun vandu;
  // The loop covers whatever `shell_names()` lists, so a newly listed shell is checked without
  // editing the test.
  for (std::string_view shell : cli::shell_names()) {
    const auto r = vandu({"completions", std::string(shell)});
    // ASSERT ends the whole test at the first shell that fails, so later shells go unchecked until
    // that one is fixed.
    ASSERT_EQ(r.status, 0) << shell;
    for (const auto& command : cli::command_table())
      EXPECT_NE(r.out.find(std::string(command.name)), std::string::npos) << shell << " " << command.name;
    // fish names long options without their dashes.
    for (const char* word :
         {"relevance", "newest", "oldest", "powershell", "allow-delete", "set-tags", "ndjson"})
      EXPECT_NE(r.out.find(word), std::string::npos) << shell << " " << word;
  }
}

TEST(Completions, BashScriptParsesAndOffersTheCommands) {
  VanduRun vandu;
  const auto script = vandu({"completions", "bash"});
  ASSERT_EQ(script.status, 0);
  const auto file = vandu.root() / "vandu.bash";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before bash reads it.
  std::ofstream(file) << script.out;

  testsupport::ProgramRun check;
  check.executable = "/bin/bash";
  // `bash -n` only parses the script, so syntax errors fail here without any of it being run.
  check.args = {"-n", file.string()};
  EXPECT_EQ(testsupport::run_program(check).status, 0);

  // Ask the completion function what it offers after "vandu " and after "vandu search --sort ".
  const auto complete = [&](const std::string& words, int cword) {
    testsupport::ProgramRun run;
    run.executable = "/bin/bash";
    // With `bash -c`, the first argument after the command string becomes `$0`, so `$0` is the
    // script path. `COMP_CWORD` indexes the word being completed. Each reply is printed on its own
    // line; an empty reply still prints one newline.
    run.args = {"-c",
                "source \"$0\"; COMP_WORDS=(" + words + "); COMP_CWORD=" + std::to_string(cword) +
                    "; _vandu; printf '%s\\n' \"${COMPREPLY[@]}\"",
                file.string()};
    return testsupport::run_program(run).out;
  };
  // The word at index 1 is empty, which asks for every command.
  const std::string commands = complete("vandu ''", 1);
  int offered = 0;
  // A name counts only as a whole line: either preceded by a newline, or at the very start of the
  // output. This keeps a name that is merely a substring of another from counting.
  for (const auto& command : cli::command_table())
    offered += commands.find("\n" + std::string(command.name) + "\n") != std::string::npos ||
               commands.starts_with(std::string(command.name) + "\n");
  // The expected 19 is fixed here, so adding or removing an offered command means changing this
  // number.
  EXPECT_EQ(offered, 19) << commands;
  // Index 3 is the empty word after `--sort`; the replies must come in exactly this order.
  EXPECT_EQ(complete("vandu search --sort ''", 3), "relevance\nnewest\noldest\n");
  // The partial word "p" must narrow the shell names to a single match.
  EXPECT_EQ(complete("vandu completions p", 2), "powershell\n");
  // An option prefix completes in the `get` context even after a positional word.
  EXPECT_EQ(complete("vandu get x --r", 3), "--raw\n");
}

// Neither block asserts anything when its shell is absent, so the test passes on machines without
// zsh or fish.
TEST(Completions, ZshAndFishScriptsLoadWhenThoseShellsExist) {
  VanduRun vandu;
  if (shell_available("/usr/bin/zsh")) {
    const auto file = vandu.root() / "_vandu";
    std::ofstream(file) << vandu({"completions", "zsh"}).out;
    testsupport::ProgramRun run;
    run.executable = "/usr/bin/zsh";
    // `-f` skips the user's startup files. `compinit -u -D` neither prompts about directory
    // permissions nor writes a dump file. Because "zsh" fills `$0`, `$1` is the script. The `&&`
    // chain prints "loaded" only if every step succeeded.
    run.args = {"-fc", "autoload -Uz compinit && compinit -u -D && source \"$1\" && echo loaded", "zsh",
                file.string()};
    run.env = vandu.env;
    const auto r = testsupport::run_program(run);
    EXPECT_EQ(r.out, "loaded\n") << r.err;
  }
  if (shell_available("/usr/bin/fish")) {
    const auto file = vandu.root() / "vandu.fish";
    std::ofstream(file) << vandu({"completions", "fish"}).out;
    testsupport::ProgramRun run;
    run.executable = "/usr/bin/fish";
    // fish's `and` runs `complete -C` only if sourcing succeeded. `complete -C` prints what fish
    // would offer for that command line.
    run.args = {"--no-config", "-c", "source " + file.string() + "; and complete -C'vandu search --sort '"};
    run.env = vandu.env;
    const auto r = testsupport::run_program(run);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("newest"), std::string::npos) << r.out << r.err;
  }
}

}  // namespace
}  // namespace vandu
