// rm end to end: the grant decided before the vault is touched, the trash
// backup written before the deletion, the item's rows and queue after it,
// partial runs, dry runs, and backups that cannot be written.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "vandu_run.h"
#include "vault_command_test.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::audit_lines;
using testing::file_mode;
using testing::FixtureRow;
using testing::read_all;
using testing::VanduRun;
using testing::VaultCommandTest;
using testing::VaultFixture;

// kUidA and kUidB share "0190f3c2-". That prefix alone matches both (three once a third row is
// added), while "0190f3c2-aa" or "0190f3c2-b" picks one.
constexpr const char* kUidA = "0190f3c2-aaaa-7000-8000-000000000001";
constexpr const char* kUidB = "0190f3c2-bbbb-7000-8000-000000000002";
// Human-mode text for status 6 when no delete grant is found. It names all three ways to grant.
constexpr const char* kNotPermitted =
    "error: delete is not permitted. Grant it with `VANDU_ALLOW_DELETE=1`, `capabilities.allow_delete` in "
    "config, or pass `--allow-delete`.\n";

// Every test starts with kUidA as a file item with tags, a vectors row and a blob file on disk,
// plus kUidB as a plain text item. vault_ and run_ come from VaultCommandTest.
class RmTest : public VaultCommandTest {
 protected:
  RmTest() {
    // The filename holds non-ASCII UTF-8 and the content a newline and quotes, so the JSON backup
    // must carry escaped text that matches get byte for byte.
    vault_.insert({.uid = kUidA,
                   .kind = std::string("file"),
                   .filename = std::string("r\xC3\xA9port.pdf"),
                   .blob_key = std::string("blob-a"),
                   .have_blob = int64_t{1},
                   .tags = std::string(R"(["pdf"])"),
                   .user_tags = std::string(R"(["ops"])"),
                   .title = std::string("Quarterly report"),
                   .content = std::string("line one\nline \"two\"")});
    vault_.insert({.uid = kUidB, .content = std::string("second item")});
    // The vectors row lets the tests check that rm removes kUidA's embeddings too. x'00' is a
    // one-byte SQLite blob literal.
    vault_.exec(std::string("INSERT INTO vectors (uid, model, dim, data) VALUES ('") + kUidA +
                "', 'm', 2, x'00')");
    std::filesystem::create_directories(run_.app_dir() / "blobs");
    // The blob file lets the deletion test check that rm leaves blob files on disk.
    std::ofstream(run_.app_dir() / "blobs" / "blob-a") << "blob bytes";
  }
  // Backups go to "trash" under the state directory, apart from the app directory that holds the
  // vault.
  std::filesystem::path trash() const { return run_.state_dir() / "trash"; }
  int64_t rows_of(const std::string& table, const std::string& uid) {
    // The optional result is dereferenced unchecked. COUNT(*) returns a row even when nothing
    // matches, so there is always a value.
    return *vault_.integer("SELECT COUNT(*) FROM " + table + " WHERE uid = '" + uid + "'");
  }
  // Intact means the main row and both text-index rows remain. The vectors row is checked
  // separately where a test needs it.
  void expect_item_intact(const std::string& uid) {
    EXPECT_EQ(rows_of("vandus", uid), 1);
    EXPECT_EQ(rows_of("vandus_fts", uid), 1);
    EXPECT_EQ(rows_of("vandus_tri", uid), 1);
  }
};

// Without a grant, plain, --dry-run and --yes runs all end with status 6 and print nothing to
// standard output. --yes is not itself a grant.
TEST_F(RmTest, WithoutAGrantNothingChanges) {
  vault_.queue(kUidA, "push");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rm", kUidA}, {"--dry-run", "rm", kUidA}, {"--yes", "rm", kUidA}}) {
    const auto result = run_(args);
    EXPECT_EQ(result.status, 6) << args[0];
    EXPECT_EQ(result.err, kNotPermitted);
    EXPECT_EQ(result.out, "");
  }
  // Grants of the other operation, or values that are not a yes, grant nothing.
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"VANDU_ALLOW_PURGE", "1"}, {"VANDU_ALLOW_DELETE", " 1"}, {"VANDU_ALLOW_DELETE", "y"}}) {
    run_.env[name] = value;
    EXPECT_EQ(run_({"rm", kUidA}).status, 6) << name << "=" << value;
    // nullopt removes the variable again, so the next case starts with no grant.
    run_.env[name] = std::nullopt;
  }
  // After all the refused runs the item, its vectors row and its queued push are untouched. The
  // state directory was never created, so neither trash nor audit log appeared.
  expect_item_intact(kUidA);
  EXPECT_EQ(rows_of("vectors", kUidA), 1);
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUidA, "push"}}));
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

// Usage checks come first. No uids at all, or an empty uid anywhere in the list, gives status 2
// even with a grant present, and nothing is resolved, changed or created.
TEST_F(RmTest, UsageErrorsComeBeforeTheGrant) {
  const auto none = run_({"rm"});
  EXPECT_EQ(none.status, 2);
  EXPECT_EQ(none.err, "error: no uids given\n");
  // An empty uid is a prefix of every uid; it must never select an item.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"rm", ""}, {"rm", kUidA, ""}, {"--yes", "rm", "--allow-delete", ""}}) {
    const auto result = run_(args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "error: empty uid given\n");
  }
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  EXPECT_EQ(run_({"rm", ""}).status, 2);
  expect_item_intact(kUidA);
  expect_item_intact(kUidB);
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

// get's --json output is captured first because the backup must equal it. The queued push and two
// rejections let the test check that rm leaves a single delete op and clears the item's
// rejections.
TEST_F(RmTest, DeletesAfterTheBackupAndQueuesOnlyTheTombstone) {
  const auto shown = run_({"--json", "get", kUidA});
  ASSERT_EQ(shown.status, 0) << shown.err;
  vault_.queue(kUidA, "push");
  vault_.reject(kUidA, "push");
  vault_.reject(kUidA, "delete");
  // Uppercase "TRUE" is accepted as a yes value.
  run_.env["VANDU_ALLOW_DELETE"] = "TRUE";

  // The uid is given as the prefix "0190f3c2-aa"; the report lists the full uid.
  const auto result = run_({"--json", "rm", "0190f3c2-aa"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  const std::string trash_text = trash().string();
  EXPECT_EQ(result.out, "{\n  \"dry_run\": false,\n  \"removed\": [\n    \"" + std::string(kUidA) +
                            "\"\n  ],\n  \"trash_dir\": \"" + trash_text + "\"\n}\n");

  const auto backup = trash() / (std::string(kUidA) + ".json");
  ASSERT_TRUE(std::filesystem::exists(backup));
  // The backup lacks get's final line feed, so one is appended before comparing.
  EXPECT_EQ(read_all(backup) + "\n", shown.out);
  // The trash folder is owner-only (0700), and each backup is owner read-write only (0600).
  EXPECT_EQ(file_mode(trash()), 0700U);
  EXPECT_EQ(file_mode(backup), 0600U);

  // The item leaves all four tables.
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "vectors"})
    EXPECT_EQ(rows_of(table, kUidA), 0) << table;
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUidA, "delete"}}));
  EXPECT_EQ(vault_.count("sync_rejections"), 0);
  expect_item_intact(kUidB);
  // The blob file stays on disk after its item is deleted.
  EXPECT_TRUE(std::filesystem::exists(run_.app_dir() / "blobs" / "blob-a"));

  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1U);
  EXPECT_EQ(lines[0]["op"], "rm");
  EXPECT_EQ(lines[0]["uid"], kUidA);
  // A real deletion audits details {"trash": true} with dry_run false.
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"trash", true}}));
  EXPECT_EQ(lines[0]["dry_run"], false);
}

// Two uids in one run give one summary line counting both and one audit line per item. -q prints
// the same summary.
TEST_F(RmTest, ReportsInHumanAndQuietModes) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto human = run_({"rm", kUidA, kUidB});
  ASSERT_EQ(human.status, 0) << human.err;
  EXPECT_EQ(human.out, "deleted 2 vandu(s); backups in " + trash().string() + "\n");
  EXPECT_EQ(vault_.count("vandus"), 0);
  EXPECT_EQ(audit_lines(run_).size(), 2U);
  vault_.insert({.uid = kUidA});
  const auto quiet = run_({"-q", "rm", kUidA});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(quiet.out, "deleted 1 vandu(s); backups in " + trash().string() + "\n");
}

// capabilities.allow_delete in the state directory's config.json grants delete. With standard
// input not fed, rm still runs without a question and writes nothing to standard error.
TEST_F(RmTest, ConfigCapabilityGrantsWithStandardInputClosed) {
  std::filesystem::create_directories(run_.state_dir());
  std::ofstream(run_.state_dir() / "config.json") << R"({"capabilities": {"allow_delete": true}})";
  testsupport::ProgramRun program{.executable = VANDU_EXE, .args = {"rm", kUidA}, .feed_stdin = false};
  program.env = run_.env;
  const auto result = testsupport::run_program(program);
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(rows_of("vandus", kUidA), 0);
}

// --allow-delete without --yes needs confirmation. Standard input comes from a file, so the
// session is non-interactive and rm refuses with status 6 even though the file says "yes".
TEST_F(RmTest, ExplicitFlagFromAFileIsNonInteractive) {
  const auto answer = run_.root() / "answer.txt";
  std::ofstream(answer) << "yes\n";
  testsupport::ProgramRun program{
      .executable = "/bin/sh",
      .args = {"-c", "exec \"$0\" rm --allow-delete \"$1\" < \"$2\"", VANDU_EXE, kUidA, answer.string()}};
  program.env = run_.env;
  const auto result = testsupport::run_program(program);
  EXPECT_EQ(result.status, 6);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err,
      "error: Really delete (this is destructive)? (refusing in a non-interactive session without --yes)\n");
  expect_item_intact(kUidA);
  // With --yes the same flag grants without a question.
  const auto yes = run_({"-y", "rm", "--allow-delete", kUidA});
  EXPECT_EQ(yes.status, 0) << yes.err;
  EXPECT_EQ(rows_of("vandus", kUidA), 0);
}

// Every uid is resolved before anything is deleted: an error means nothing
// was deleted, backed up or audited.
TEST_F(RmTest, AnyUidThatDoesNotResolveDeletesNothing) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  // A third uid under "0190f3c2" makes that prefix match three items.
  vault_.insert({.uid = "0190f3c2-cccc-7000-8000-000000000003"});
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"rm", kUidA, "0190ffff"}, 4, "error: no vandu matching '0190ffff'\n"},
      {{"rm", kUidB, kUidA, "0190f3c2"}, 2, "error: '0190f3c2' matches 3 vandus; use a longer id\n"},
      {{"--dry-run", "rm", kUidA, "0190ffff"}, 4, "error: no vandu matching '0190ffff'\n"},
  };
  for (const auto& c : cases) {
    const auto result = run_(c.args);
    EXPECT_EQ(result.status, c.status) << c.args.back();
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, c.err);
  }
  expect_item_intact(kUidA);
  expect_item_intact(kUidB);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  // A missing state directory shows that no backup or audit line was written.
  EXPECT_FALSE(std::filesystem::exists(run_.state_dir()));
}

// The full uid, a prefix and the full uid again all resolve to kUidB. It is removed once, with one
// removed entry, one delete op and one audit line.
TEST_F(RmTest, AnItemNamedTwiceIsDeletedOnce) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto result = run_({"--json", "rm", kUidB, "0190f3c2-bb", kUidB});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out)["removed"], (nlohmann::json{kUidB}));
  EXPECT_EQ(rows_of("vandus", kUidB), 0);
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUidB, "delete"}}));
  EXPECT_EQ(audit_lines(run_).size(), 1U);
  expect_item_intact(kUidA);
}

// A dry run still resolves prefixes and audits each uid with dry_run true and empty details. It
// writes no backup, trash folder or queue entry.
TEST_F(RmTest, DryRunResolvesAuditsAndChangesNothing) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  const auto result = run_({"--dry-run", "rm", "0190f3c2-b", kUidA});
  ASSERT_EQ(result.status, 0) << result.err;
  // In human mode each would-be deletion is noted on standard error and the summary goes to
  // standard output.
  EXPECT_EQ(result.err, std::string("[dry-run] would delete ") + kUidB +
                            " (with local trash backup)\n[dry-run] would delete " + kUidA +
                            " (with local trash backup)\n");
  EXPECT_EQ(result.out, "[dry-run] would delete 2 vandu(s); backups would go to " + trash().string() + "\n");
  // With --ndjson the per-item notes are gone from standard error. The JSON report marks dry_run
  // true.
  const auto json = run_({"--dry-run", "--ndjson", "rm", kUidA});
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(nlohmann::json::parse(json.out)["removed"], (nlohmann::json{kUidA}));
  EXPECT_EQ(nlohmann::json::parse(json.out)["dry_run"], true);
  expect_item_intact(kUidA);
  expect_item_intact(kUidB);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_FALSE(std::filesystem::exists(trash()));
  const auto lines = audit_lines(run_);
  // Three lines: two from the human run and one from the --ndjson run.
  ASSERT_EQ(lines.size(), 3U);
  for (const auto& line : lines) {
    EXPECT_EQ(line["op"], "rm");
    EXPECT_EQ(line["dry_run"], true);
    EXPECT_EQ(line["details"], nlohmann::json::object());
  }
  // Audit lines follow argument order, so kUidB, named first by its prefix, comes first.
  EXPECT_EQ(lines[0]["uid"], kUidB);
}

TEST_F(RmTest, ABackupThatCannotBeWrittenKeepsTheItem) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  std::filesystem::create_directories(run_.state_dir());
  // A regular file at the trash path makes creating the folder fail. rm stops with status 1 before
  // any deletion, queue change or audit line.
  std::ofstream(trash()) << "in the way";
  const auto result = run_({"rm", kUidA});
  EXPECT_EQ(result.status, 1);
  // The error names the folder that could not be made.
  EXPECT_EQ(result.err, "error: creating " + trash().string() + ": File exists\n");
  EXPECT_EQ(result.out, "");
  expect_item_intact(kUidA);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  EXPECT_TRUE(audit_lines(run_).empty());
}

// Dropping vectors makes the deletion fail partway. The error names that table, and the item's
// rows and its queued push remain as they were.
TEST_F(RmTest, AFailedDeletionLeavesTheItemAsItWas) {
  run_.env["VANDU_ALLOW_DELETE"] = "1";
  vault_.queue(kUidA, "push");
  vault_.exec("DROP TABLE vectors");
  const auto result = run_({"rm", kUidA});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("vectors"), std::string::npos) << result.err;
  expect_item_intact(kUidA);
  EXPECT_EQ(vault_.rows("SELECT uid, op FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUidA, "push"}}));
  // The backup of the item whose deletion failed stays; no audit line.
  EXPECT_TRUE(std::filesystem::exists(trash() / (std::string(kUidA) + ".json")));
  EXPECT_TRUE(audit_lines(run_).empty());
}

// Every backup is written before the first deletion: a backup that fails
// for a later uid keeps the earlier items too.
TEST(RmUnsafeUid, ABackupThatFailsForALaterUidDeletesNothing) {
  // kUidA's backup could be written, but "a/b" cannot be a file name. Because every backup is
  // checked before any deletion, both items remain and no audit log exists.
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = kUidA, .content = std::string("first")});
  vault.insert({.uid = "a/b", .content = std::string("unsafe")});
  run.env["VANDU_ALLOW_DELETE"] = "1";
  const auto result = run({"rm", kUidA, "a/b"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: refusing to back up uid 'a/b': not a plain file name\n");
  EXPECT_EQ(vault.count("vandus"), 2);
  EXPECT_EQ(vault.count("pending_ops"), 0);
  EXPECT_FALSE(std::filesystem::exists(run.state_dir() / "audit.log"));
}

TEST(RmUnsafeUid, AUidThatIsNotAPlainFileNameIsNeverBackedUpOrDeleted) {
  // Each uid is a dot name or holds a slash, colon or backslash. A fresh run and vault per uid
  // keeps the cases from sharing directories.
  for (const std::string uid : {".", "..", "../escape", "a/b", "c:d", "x\\y"}) {
    VanduRun run;
    VaultFixture vault(run.app_dir());
    vault.insert({.uid = uid, .content = std::string("keep me")});
    run.env["VANDU_ALLOW_DELETE"] = "1";
    const auto result = run({"rm", uid});
    EXPECT_EQ(result.status, 1) << uid;
    EXPECT_EQ(result.err, "error: refusing to back up uid '" + uid + "': not a plain file name\n");
    EXPECT_EQ(vault.count("vandus"), 1) << uid;
    EXPECT_EQ(vault.count("pending_ops"), 0) << uid;
    EXPECT_FALSE(std::filesystem::exists(run.state_dir() / "trash")) << uid;
    // Nothing landed beside the trash folder or above the state folder.
    EXPECT_FALSE(std::filesystem::exists(run.state_dir())) << uid;
  }
}

}  // namespace
}  // namespace vandu
