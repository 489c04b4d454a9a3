// Every command that uses an argument as text refuses one that is not
// UTF-8, before it changes anything, with status 2 and the argument's name.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

// The uid of the one vandu the fixture inserts. Cases that need a valid uid use it, so the marked
// argument is the only bad one on the command line.
constexpr const char* kUid = "0190f3c2-aaaa-7aaa-8aaa-aaaaaaaaaaaa";

// Byte sequences that are not UTF-8, of several kinds.
const std::vector<std::string> kBadTexts = {
    "caf\xE9",           // Latin-1
    "\xC0\x80",          // an overlong NUL
    "x\xED\xA0\x80y",    // a surrogate
    "\xF4\x90\x80\x80",  // above U+10FFFF
    "\xE6\x97",          // a cut-off CJK letter
    "ok \xFF",           // a byte UTF-8 never uses
    "\xF0\x9F\x8E",      // a cut-off emoji
};

// One command line in which a single argument carries the bad text. name is the argument name that
// the error message must contain.
struct Case {
  std::vector<std::string> args;  // "{}" marks where the bad text goes
  std::string name;
  // No row of kCases sets this, so every run in the refusal test gets empty standard input.
  std::string stdin_text = "";
};

// Each of these 23 cases runs once with each of the 7 bad texts, which makes 161 runs. Some cases
// embed the bad text inside a longer argument: after "--" as "-{}", in a comma list as "a,{}", or
// joined to its option as "--title={}". Global flags such as --yes, --dry-run and --json come
// before the command.
const std::vector<Case> kCases = {
    {{"tag", kUid, "{}"}, "SPECS"},
    {{"tag", kUid, "+ok", "--", "-{}"}, "SPECS"},
    {{"tag", "{}", "+ok"}, "UID"},
    {{"edit", kUid, "--title", "{}"}, "--title"},
    {{"edit", kUid, "--note", "{}"}, "--note"},
    {{"edit", kUid, "--set-tags", "a,{}"}, "--set-tags"},
    {{"edit", "{}", "--title", "t"}, "UID"},
    {{"--dry-run", "edit", kUid, "--title={}"}, "--title"},
    {{"import", "{}"}, "FILE"},
    {{"promote", "{}"}, "UID"},
    {{"unpromote", "{}"}, "UID"},
    {{"add", "{}"}, "TEXT"},
    {{"add", "ok", "--title", "{}"}, "--title"},
    {{"add", "ok", "--tag", "{}"}, "--tag"},
    {{"--yes", "rm", "--allow-delete", kUid, "{}"}, "UIDS"},
    {{"--yes", "tag-rm", "--allow-delete", "{}"}, "TAG"},
    {{"--yes", "purge", "--hard", "{}"}, "UID"},
    {{"get", "{}"}, "UID"},
    {{"copy", "{}"}, "UID"},
    {{"export", "{}", "-"}, "UID"},
    {{"search", "{}"}, "QUERY"},
    {{"search", "ok", "--tag", "{}"}, "--tag"},
    {{"--json", "tag", kUid, "{}"}, "SPECS"},
};

class TextArgumentsTest : public ::testing::Test {
 protected:
  // The one inserted row has a known title and tags, so commands that resolve kUid find something
  // to change, and any change would show up in state().
  TextArgumentsTest() : vault_(run_.app_dir()) {
    vault_.insert({.uid = kUid,
                   .user_tags = std::string(R"(["keep"])"),
                   .title = std::string("Before"),
                   .content = std::string("content")});
  }
  // Every row of the tables a command could change.
  std::vector<std::vector<std::string>> state() {
    // updated_at is included so that a write which leaves every other column as it was still shows
    // as a change.
    auto rows = vault_.rows("SELECT uid, title, note, user_tags, promoted, updated_at FROM vandus");
    // Queued sync operations are appended to the rows, so queuing one also counts as a change.
    for (auto& op : vault_.rows("SELECT uid, op FROM pending_ops")) rows.push_back(op);
    return rows;
  }
  // run_ is declared before vault_, so it is constructed first. vault_'s initializer needs
  // run_.app_dir().
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(TextArgumentsTest, EveryTextArgumentThatIsNotUtf8IsRefusedByName) {
  const auto before = state();
  for (const Case& c : kCases) {
    for (const std::string& bad : kBadTexts) {
      std::vector<std::string> args;
      for (std::string arg : c.args) {
        // Only the first "{}" in each argument is replaced, and the two bytes are swapped for the
        // whole bad text. For example, "a,{}" becomes "a,caf" followed by the Latin-1 byte.
        if (const auto at = arg.find("{}"); at != std::string::npos) arg.replace(at, 2, bad);
        args.push_back(arg);
      }
      const auto result = run_(args, c.stdin_text);
      // The label uses the first two arguments, for example "--yes rm (UIDS)". at(1) always exists
      // because every case has at least two arguments.
      const std::string shown = args.front() + " " + args.at(1) + " (" + c.name + ")";
      EXPECT_EQ(result.status, 2) << shown << ": " << result.err;
      EXPECT_EQ(result.out, "") << shown;
      // A substring check. The message must contain the case's name followed by the fixed phrase,
      // for example "--title is not valid UTF-8".
      EXPECT_NE(result.err.find(c.name + " is not valid UTF-8"), std::string::npos)
          << shown << ": " << result.err;
    }
  }
  // Nothing was changed or audited.
  EXPECT_EQ(state(), before);
  // No audit log file may exist, so no run got as far as recording an action.
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

TEST_F(TextArgumentsTest, ValidTextOfManyScriptsIsTakenAsTyped) {
  // These texts use two-, three- and four-byte UTF-8 sequences, in several scripts.
  const std::vector<std::string> good = {"café", "タワー", "🎉", "naïve résumé", "Ünïcödé", "مرحبا", "κόσμε"};
  for (const std::string& text : good) {
    // The "+" spec adds the text as a tag, so tagging must succeed for each script.
    const auto tagged = run_({"tag", kUid, "+" + text});
    EXPECT_EQ(tagged.status, 0) << text << ": " << tagged.err;
    const auto edited = run_({"edit", kUid, "--title", text, "--note", text});
    EXPECT_EQ(edited.status, 0) << text << ": " << edited.err;
    // The vault still holds only the kUid row at this point, so row 0 is that row. Its title and
    // note must hold exactly the bytes that were passed.
    EXPECT_EQ(vault_.rows("SELECT title, note FROM vandus").at(0), (std::vector<std::string>{text, text}));
  }
  // The file name itself has a non-ASCII letter, so the FILE argument is valid UTF-8 text that is
  // not ASCII. The temporary stream is closed at the end of this statement, before import reads
  // the file.
  std::ofstream(run_.root() / "lines-é.ndjson") << R"({"content":"imported タワー"})"
                                                << "\n";
  const auto imported = run_({"import", (run_.root() / "lines-é.ndjson").string()});
  EXPECT_EQ(imported.status, 0) << imported.err;
}

}  // namespace
}  // namespace vandu
