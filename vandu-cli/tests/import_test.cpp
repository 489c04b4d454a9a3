// import end to end: which lines make items, line numbers in errors, earlier
// lines staying saved, and the dry run.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;
using Rows = std::vector<std::vector<std::string>>;

// A missing log reads as 0: the stream fails, so the getline loop never runs.
std::size_t audit_count(const VanduRun& run) {
  std::ifstream log(run.state_dir() / "audit.log");
  std::size_t lines = 0;
  for (std::string line; std::getline(log, line);) ++lines;
  return lines;
}

// Only the first and fifth lines become items. A blank line, a JSON array and whitespace-only
// content are skipped without error. On the fifth, the non-boolean vault leaves promoted 0, the
// tags ["x",1,"x"] keep one "x", and the numeric note is stored as NULL.
constexpr const char* kFiveLines =
    "{\"content\":\"a\"}\n"
    "\n"
    "[\"an\",\"array\"]\n"
    "{\"content\":\"  \"}\n"
    "{\"content\":\"b\",\"vault\":\"yes\",\"tags\":[\"x\",1,\"x\"],\"title\":\"T\",\"note\":7}\n";

// run_ is declared before vault_, so it is built first and vault_ can take run_.app_dir();
// swapping the declarations would read an unbuilt run_.
class ImportTest : public ::testing::Test {
 protected:
  ImportTest() : vault_(run_.app_dir()) {}
  VanduRun run_;
  VaultFixture vault_;
};

// Each imported item gets exactly one queued op and one audit line. For the two items here that is
// 2 of each.
TEST_F(ImportTest, UsableLinesBecomeItemsInOrder) {
  const auto result = run_({"import", "-"}, kFiveLines);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "imported 2 vandus\n");
  EXPECT_EQ(
      vault_.rows("SELECT content, promoted, user_tags, title, note, source, byte_size FROM vandus "
                  "ORDER BY uid"),
      (Rows{{"a", "0", "[]", "NULL", "NULL", "api", "1"}, {"b", "0", R"(["x"])", "T", "NULL", "api", "1"}}));
  EXPECT_EQ(vault_.count("pending_ops"), 2);
  EXPECT_EQ(audit_count(run_), 2u);
}

// A CRLF line ending is accepted, and so is a last line with no newline. A true vault stores
// promoted 1. The first printed uid must be the smallest stored uid.
TEST_F(ImportTest, AFileArgumentAndTheJsonSummary) {
  std::ofstream(run_.root() / "in.ndjson") << "{\"content\":\"one\",\"vault\":true}\r\n{\"content\":\"two\"}";
  const auto result = run_({"--json", "import", "in.ndjson"});
  ASSERT_EQ(result.status, 0) << result.err;
  const auto printed = nlohmann::json::parse(result.out);
  EXPECT_EQ(printed["added"], 2);
  ASSERT_EQ(printed["uids"].size(), 2u);
  EXPECT_EQ(vault_.rows("SELECT content, promoted FROM vandus ORDER BY uid"),
            (Rows{{"one", "1"}, {"two", "0"}}));
  EXPECT_EQ(vault_.text("SELECT uid FROM vandus ORDER BY uid"), printed["uids"][0].get<std::string>());
}

TEST_F(ImportTest, AnInvalidLineKeepsTheItemsBeforeIt) {
  const auto result = run_(
      {"import", "-"},
      "{\"content\":\"1\"}\n{\"content\":\"2\"}\n{\"content\":\"3\"}\n{\"content\":\n{\"content\":\"5\"}\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_TRUE(
      result.err.starts_with("error: import stopped at line 4; 3 vandus from the lines before it "
                             "were saved: line 4: invalid JSON: "))
      << result.err;
  EXPECT_EQ(vault_.rows("SELECT content FROM vandus ORDER BY uid"), (Rows{{"1"}, {"2"}, {"3"}}));
  EXPECT_EQ(vault_.count("pending_ops"), 3);
  EXPECT_EQ(audit_count(run_), 3u);
  // Trailing text after a valid object makes the whole line invalid, so nothing is saved and the
  // count is 0.
  const auto trailing = run_({"import", "-"}, "{\"content\":\"x\"} junk\n");
  EXPECT_TRUE(
      trailing.err.starts_with("error: import stopped at line 1; 0 vandus from the lines before it were "
                               "saved: line 1: invalid JSON: "))
      << trailing.err;
}

// A dry run counts the same two items and reports in both output modes. An invalid line still
// stops it with status 1, naming the line. No table gets a row and the audit log is never created.
TEST_F(ImportTest, DryRunCountsButWritesNothing) {
  const auto result = run_({"--dry-run", "import", "-"}, kFiveLines);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "[dry-run] would import 2 vandus\n");
  EXPECT_EQ(result.err, "");
  const auto json = run_({"--dry-run", "--json", "import", "-"}, kFiveLines);
  ASSERT_EQ(json.status, 0) << json.err;
  const auto printed = nlohmann::json::parse(json.out);
  EXPECT_EQ(printed["dry_run"], true);
  EXPECT_EQ(printed["added"], 2);
  const auto stopped = run_({"--dry-run", "import", "-"}, "{\"content\":\"1\"}\nnot json\n");
  EXPECT_EQ(stopped.status, 1);
  EXPECT_TRUE(
      stopped.err.starts_with("error: import stopped at line 2; nothing was saved (dry run): line 2: "))
      << stopped.err;
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "pending_ops"})
    EXPECT_EQ(vault_.count(table), 0);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir() / "audit.log"));
}

TEST(ImportFailedSave, NamesTheLineAndSavesNothingOfIt) {
  VanduRun run;
  VaultFixture vault(run.app_dir(), testing::FixtureSchema{.tri = false});
  const auto result = run({"import", "-"}, "\n{\"content\":\"a\"}\n{\"content\":\"b\"}\n");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "error: import stopped at line 2; 0 vandus from the lines before it were saved: " +
                            vault.db_path().string() +
                            " has another schema: no table "
                            "vandus_tri\n");
  EXPECT_EQ(vault.count("vandus"), 0);
  EXPECT_EQ(vault.count("pending_ops"), 0);
  EXPECT_EQ(audit_count(run), 0u);
}

// However an import is stopped, every item in the vault is whole: its row,
// its index rows, its queued push and its audit line, and nothing else.
TEST(ImportStopped, AKillLeavesOnlyWholeItems) {
  // The input is large enough that the import is still running when the signal arrives. Each
  // signal gets a fresh run and vault.
  constexpr int kLines = 20000;
  for (const char* signal_name : {"TERM", "INT"}) {
    VanduRun run;
    VaultFixture vault(run.app_dir());
    {
      std::ofstream lines(run.root() / "big.ndjson");
      for (int i = 0; i < kLines; ++i) lines << "{\"content\":\"line " << i << " of the import\"}\n";
    }
    testsupport::ProgramRun program;
    program.executable = "/bin/bash";
    // In the script, $0 is the program, $1 the input and $2 the audit log. It polls until the log
    // is non-empty or the process has exited, sends the signal, then echoes the import's exit
    // status.
    program.args = {"-c",
                    // Job control, so that the background import does not ignore SIGINT; the
                    // signal goes once the first batch is committed, as its audit lines show.
                    std::string("set -m; \"$0\" import \"$1\" & pid=$!; "
                                "while [ ! -s \"$2\" ] && kill -0 $pid 2>/dev/null; do sleep 0.002; done; "
                                "kill -") +
                        signal_name + " $pid; wait $pid; echo $?",
                    VANDU_EXE, (run.root() / "big.ndjson").string(),
                    (run.state_dir() / "audit.log").string()};
    program.env = run.env;
    const auto result = testsupport::run_program(program);
    // An output of "0" means the import finished before it was signalled.
    EXPECT_NE(result.out, "0\n") << signal_name << ": the import ended before the signal";
    const int64_t items = vault.count("vandus");
    EXPECT_LT(items, kLines) << signal_name;
    EXPECT_GT(items, 0) << signal_name << ": the signal came before the first batch";
    // Each index table and the queue hold exactly one row per item. The join also shows that each
    // queued op belongs to a stored item.
    for (const char* table : {"vandus_fts", "vandus_tri", "pending_ops"})
      EXPECT_EQ(vault.count(table), items) << signal_name << " " << table;
    EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM vandus r JOIN pending_ops p ON p.uid = r.uid"), items);
    std::vector<std::string> audited;
    std::ifstream log(run.state_dir() / "audit.log");
    for (std::string line; std::getline(log, line);)
      audited.push_back(nlohmann::json::parse(line)["uid"].get<std::string>());
    std::vector<std::string> stored;
    for (const auto& row : vault.rows("SELECT uid FROM vandus ORDER BY uid")) stored.push_back(row.at(0));
    // Sorted, the audit uids must equal the stored uids: every committed item has one audit line
    // and no line names an item that was not committed.
    std::sort(audited.begin(), audited.end());
    EXPECT_EQ(audited, stored) << signal_name;
  }
}

// Empty input succeeds with 0 items. A missing file fails with the system's reason. A byte that is
// not UTF-8 fails while reading, before any line is saved.
TEST_F(ImportTest, EmptyInputAndUnreadableFiles) {
  EXPECT_EQ(run_({"import", "-"}, "").out, "imported 0 vandus\n");
  const auto missing = run_({"import", "nope.ndjson"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err, "error: reading nope.ndjson: No such file or directory\n");
  std::ofstream(run_.root() / "latin1.ndjson") << "{\"content\":\"caf\xe9\"}\n";
  const auto latin1 = run_({"import", "latin1.ndjson"});
  EXPECT_EQ(latin1.status, 1);
  EXPECT_TRUE(latin1.err.starts_with("error: reading latin1.ndjson: ")) << latin1.err;
  EXPECT_EQ(vault_.count("vandus"), 0);
}

}  // namespace
}  // namespace vandu
