// tag-rm and rm over thousands of items end to end: the desktop
// application, writing on its own connection with a short busy timeout,
// never fails a write while they run; every matching item is changed; a
// run killed part-way leaves every change it committed audited; and every
// deleted item has a complete trash backup.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::audit_lines;
using testing::VanduRun;
using testing::VaultFixture;

constexpr const char* kTag = "bulk";

std::string uid_of(int index) {
  char text[64];
  std::snprintf(text, sizeof text, "0190f3c2-%04x-7000-8000-%012d", index & 0xFFFF, index);
  return text;
}

std::string content_of(int index) { return "bulk item " + std::to_string(index) + " \"quoted\"\n"; }

// Items 0 .. count-1 carry the tag (in one list or the other, by turn);
// `others` more items after them do not.
void fill(VaultFixture& vault, int count, int others) {
  vault.exec("BEGIN");
  for (int i = 0; i < count + others; ++i) {
    const bool tagged = i < count;
    vault.insert({.uid = uid_of(i),
                  .tags = std::string(tagged && i % 2 == 0 ? R"(["bulk","pdf"])" : R"(["pdf"])"),
                  .user_tags = std::string(tagged && i % 2 == 1 ? R"(["ops","bulk"])" : R"(["ops"])"),
                  .content = content_of(i)});
  }
  vault.exec("COMMIT");
}

// The desktop application's writer: its own connection, a 1 s busy
// timeout, one insert every 10 ms until stopped.
class AppWriter {
 public:
  explicit AppWriter(const std::filesystem::path& db_path) {
    EXPECT_EQ(sqlite3_open(db_path.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 1000);
    EXPECT_EQ(
        sqlite3_exec(db_, "CREATE TABLE IF NOT EXISTS app_writes (n INTEGER)", nullptr, nullptr, nullptr),
        SQLITE_OK);
    thread_ = std::thread([this] { run(); });
  }
  ~AppWriter() {
    stop();
    sqlite3_close(db_);
  }
  void stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int written() const { return written_; }
  const std::vector<std::string>& failures() const { return failures_; }

 private:
  void run() {
    while (!stop_) {
      char* message = nullptr;
      const std::string sql = "INSERT INTO app_writes (n) VALUES (" + std::to_string(written_) + ")";
      if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) == SQLITE_OK) {
        ++written_;
      } else {
        failures_.push_back(message != nullptr ? message : "unknown");
      }
      sqlite3_free(message);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  sqlite3* db_ = nullptr;
  std::atomic<bool> stop_{false};
  int written_ = 0;
  std::vector<std::string> failures_;
  std::thread thread_;
};

// The uids that the tag-rm audit lines name, each line checked for its form.
std::set<std::string> tag_rm_audited(const VanduRun& run) {
  std::set<std::string> uids;
  for (const auto& line : audit_lines(run)) {
    EXPECT_EQ(line["op"], "tag-rm");
    EXPECT_EQ(line["uid"], kTag);
    const auto& listed = line["details"]["uids"];
    EXPECT_EQ(line["details"]["changed"], listed.size());
    for (const auto& uid : listed) EXPECT_TRUE(uids.insert(uid.get<std::string>()).second) << uid;
  }
  return uids;
}

std::set<std::string> still_tagged(VaultFixture& vault) {
  std::set<std::string> uids;
  for (const auto& row :
       vault.rows(R"(SELECT uid FROM vandus WHERE tags LIKE '%"bulk"%' OR user_tags LIKE '%"bulk"%')"))
    uids.insert(row.at(0));
  return uids;
}

// The bulk commands' writes while the app writes, in each journal mode the
// app may have set: the connection is tuned differently in each.
class BulkWritesBesideTheApp : public ::testing::TestWithParam<const char*> {
 protected:
  // Sets the vault's journal mode, which stays with the file.
  static void set_journal_mode(VaultFixture& vault, const char* mode) {
    vault.exec(std::string("PRAGMA journal_mode = ") + mode);
    ASSERT_EQ(vault.rows("PRAGMA journal_mode").at(0).at(0), mode);
  }
};

TEST_P(BulkWritesBesideTheApp, TagRmOverThousandsLetsTheAppWriteAndChangesEveryItem) {
  constexpr int kTagged = 3000;
  constexpr int kOthers = 200;
  VanduRun run;
  VaultFixture vault(run.app_dir());
  set_journal_mode(vault, GetParam());
  fill(vault, kTagged, kOthers);
  run.env["VANDU_ALLOW_DELETE"] = "1";

  AppWriter app(vault.db_path());
  const auto result = run({"tag-rm", kTag});
  app.stop();

  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "removed #bulk from 3000 vandu(s)\n");
  EXPECT_TRUE(app.failures().empty())
      << app.failures().size() << " failed, first: " << app.failures().front();
  EXPECT_GT(app.written(), 0);
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM app_writes"), app.written());
  EXPECT_TRUE(still_tagged(vault).empty());
  EXPECT_EQ(*vault.integer(R"(SELECT COUNT(*) FROM vandus WHERE tags = '["pdf"]' AND user_tags = '["ops"]')"),
            kTagged + kOthers);
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM pending_ops WHERE op = 'push'"), kTagged);
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM vandus_fts WHERE tags LIKE '%bulk%'"), 0);
  std::set<std::string> expected;
  for (int i = 0; i < kTagged; ++i) expected.insert(uid_of(i));
  EXPECT_EQ(tag_rm_audited(run), expected);
}

TEST_P(BulkWritesBesideTheApp, RmOfManyUidsLetsTheAppWriteAndBacksUpEveryItem) {
  constexpr int kDeleted = 1500;
  constexpr int kKept = 100;
  VanduRun run;
  VaultFixture vault(run.app_dir());
  set_journal_mode(vault, GetParam());
  fill(vault, kDeleted, kKept);
  run.env["VANDU_ALLOW_DELETE"] = "1";
  std::vector<std::string> args{"rm"};
  for (int i = 0; i < kDeleted; ++i) args.push_back(uid_of(i));

  AppWriter app(vault.db_path());
  const auto result = run(args);
  app.stop();

  ASSERT_EQ(result.status, 0) << result.err;
  const auto trash = run.state_dir() / "trash";
  EXPECT_EQ(result.out, "deleted 1500 vandu(s); backups in " + trash.string() + "\n");
  EXPECT_TRUE(app.failures().empty())
      << app.failures().size() << " failed, first: " << app.failures().front();
  EXPECT_GT(app.written(), 0);
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM app_writes"), app.written());
  EXPECT_EQ(vault.count("vandus"), kKept);
  EXPECT_EQ(vault.count("vandus_fts"), kKept);
  EXPECT_EQ(vault.count("vandus_tri"), kKept);
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM pending_ops WHERE op = 'delete'"), kDeleted);

  std::set<std::string> audited;
  for (const auto& line : audit_lines(run)) {
    EXPECT_EQ(line["op"], "rm");
    audited.insert(line["uid"].get<std::string>());
  }
  EXPECT_EQ(audited.size(), static_cast<size_t>(kDeleted));

  int backups = 0;
  for (const auto& entry : std::filesystem::directory_iterator(trash)) {
    (void)entry;
    ++backups;
  }
  EXPECT_EQ(backups, kDeleted);
  for (int i = 0; i < kDeleted; ++i) {
    const std::string uid = uid_of(i);
    std::ifstream file(trash / (uid + ".json"));
    ASSERT_TRUE(file) << uid;
    std::stringstream text;
    text << file.rdbuf();
    // Complete: the whole item parses, with its own uid, content and tags.
    const auto backup = nlohmann::json::parse(text.str());
    EXPECT_EQ(backup["uid"], uid);
    EXPECT_EQ(backup["content"], content_of(i)) << uid;
    EXPECT_TRUE(audited.count(uid)) << uid;
  }
}

INSTANTIATE_TEST_SUITE_P(JournalModes, BulkWritesBesideTheApp, ::testing::Values("delete", "wal"),
                         [](const auto& info) { return std::string(info.param); });

TEST(BulkWrites, AKilledTagRmLeavesEveryChangedItemAudited) {
  constexpr int kTagged = 20000;
  VanduRun run;
  VaultFixture vault(run.app_dir());
  fill(vault, kTagged, 0);
  run.env["VANDU_ALLOW_DELETE"] = "1";
  const auto log = run.state_dir() / "audit.log";

  testsupport::ProgramRun program;
  program.executable = "/bin/bash";
  program.args = {"-c",
                  // Polls for the first audit line (or the end of the run), then kills.
                  "\"$0\" tag-rm bulk >/dev/null & pid=$!; "
                  "while [ ! -s \"$1\" ] && kill -0 $pid 2>/dev/null; do sleep 0.002; done; "
                  "kill -KILL $pid; wait $pid; echo $?",
                  VANDU_EXE, log.string()};
  program.env = run.env;
  const auto result = testsupport::run_program(program);
  ASSERT_EQ(result.out, "137\n") << "the run ended before it was killed";

  std::set<std::string> changed;
  const std::set<std::string> left = still_tagged(vault);
  for (int i = 0; i < kTagged; ++i)
    if (!left.count(uid_of(i))) changed.insert(uid_of(i));
  EXPECT_FALSE(changed.empty());
  EXPECT_LT(changed.size(), static_cast<size_t>(kTagged));
  // Each changed item is whole: its queued push was committed with it.
  EXPECT_EQ(*vault.integer("SELECT COUNT(*) FROM pending_ops WHERE op = 'push'"),
            static_cast<int64_t>(changed.size()));
  const std::set<std::string> audited = tag_rm_audited(run);
  for (const std::string& uid : changed) EXPECT_TRUE(audited.count(uid)) << uid << " changed but not audited";
  for (const std::string& uid : audited) EXPECT_TRUE(changed.count(uid)) << uid << " audited but not changed";
}

constexpr const char* kStrace = "/usr/bin/strace";

// Runs vandu with `args` and kills it (SIGKILL, which no program can hold
// back) at its first `syscalls` on `path`: strace stops the process right
// there. The status is 137 when the kill happened.
int run_killed_at(VanduRun& run, const std::vector<std::string>& args, const std::filesystem::path& path,
                  const std::string& syscalls) {
  testsupport::ProgramRun program;
  program.executable = kStrace;
  program.args = {"-f",
                  "-o",
                  "/dev/null",
                  "-P",
                  path.string(),
                  "-e",
                  "trace=" + syscalls,
                  "-e",
                  "inject=" + syscalls + ":signal=SIGKILL:when=1",
                  VANDU_EXE};
  program.args.insert(program.args.end(), args.begin(), args.end());
  program.env = run.env;
  program.working_dir = run.root().string();
  const auto result = testsupport::run_program(program);
  return result.status;
}

std::vector<std::filesystem::path> staged_files(const VanduRun& run) {
  std::vector<std::filesystem::path> staged;
  if (!std::filesystem::exists(run.state_dir())) return staged;
  for (const auto& entry : std::filesystem::directory_iterator(run.state_dir()))
    if (entry.path().filename().string().starts_with("audit-pending-")) staged.push_back(entry.path());
  return staged;
}

// A bulk command killed right after a batch's commit, before its audit
// lines reached the log.
struct KilledRun {
  std::string op;
  std::vector<std::string> args;
};

TEST(BulkWrites, ABatchCommittedByAKilledRunIsAuditedByTheNextBulkRun) {
  if (!std::filesystem::exists(kStrace)) GTEST_SKIP() << "strace is needed to stop vandu at one system call";
  constexpr int kItems = 400;
  std::vector<std::string> rm_args = {"rm"};
  for (int i = 0; i < kItems; i += 3) rm_args.push_back(uid_of(i));
  const std::vector<KilledRun> runs = {
      {"tag-rm", {"tag-rm", kTag}}, {"rm", rm_args}, {"import", {"import", "lines.ndjson"}}};
  for (const KilledRun& killed : runs) {
    VanduRun run;
    VaultFixture vault(run.app_dir());
    fill(vault, kItems, 10);
    run.env["VANDU_ALLOW_DELETE"] = "1";
    {
      std::ofstream lines(run.root() / "lines.ndjson");
      for (int i = 0; i < 50; ++i)
        lines << R"({"content":"imported )" << i << R"("})"
              << "\n";
    }
    const auto log = run.state_dir() / "audit.log";
    // The first time the run opens the log is to append a committed batch.
    ASSERT_EQ(run_killed_at(run, killed.args, log, "openat"), 137) << killed.op;
    ASSERT_FALSE(std::filesystem::exists(log)) << killed.op;
    ASSERT_EQ(staged_files(run).size(), 1u) << killed.op;

    // What the killed run committed.
    std::set<std::string> changed;
    if (killed.op == "tag-rm") {
      const std::set<std::string> left = still_tagged(vault);
      for (int i = 0; i < kItems; ++i)
        if (!left.count(uid_of(i))) changed.insert(uid_of(i));
    } else if (killed.op == "rm") {
      for (std::size_t i = 1; i < rm_args.size(); ++i)
        if (*vault.integer("SELECT COUNT(*) FROM vandus WHERE uid = '" + rm_args[i] + "'") == 0)
          changed.insert(rm_args[i]);
    } else {
      for (const auto& row : vault.rows("SELECT uid FROM vandus WHERE content LIKE 'imported %'"))
        changed.insert(row.at(0));
    }
    ASSERT_FALSE(changed.empty()) << killed.op;

    // Any later bulk run settles it: here one that changes nothing.
    const auto next = run({"tag-rm", "nothing-holds-this"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(staged_files(run).empty()) << killed.op;
    std::set<std::string> audited;
    for (const auto& line : audit_lines(run)) {
      if (line["op"] != killed.op || line["uid"] == "nothing-holds-this") continue;
      EXPECT_EQ(line["details"]["recovered"], true) << line;
      EXPECT_EQ(line["dry_run"], false) << line;
      if (killed.op == "tag-rm") {
        EXPECT_EQ(line["details"]["changed"], line["details"]["uids"].size());
        for (const auto& uid : line["details"]["uids"]) audited.insert(uid.get<std::string>());
      } else {
        if (killed.op == "rm") EXPECT_EQ(line["details"]["trash"], true) << line;
        if (killed.op == "import") EXPECT_TRUE(line["details"]["bytes"].is_number_integer()) << line;
        audited.insert(line["uid"].get<std::string>());
      }
    }
    EXPECT_EQ(audited, changed) << killed.op;

    // Settled once: a further run appends nothing more.
    const std::size_t settled = audit_lines(run).size();
    ASSERT_EQ(run({"tag-rm", "nothing-holds-this"}).status, 0);
    EXPECT_EQ(audit_lines(run).size(), settled + 1) << killed.op;
  }
}

TEST(BulkWrites, ABatchKilledInsideItsCommitLeavesNothingToAudit) {
  if (!std::filesystem::exists(kStrace)) GTEST_SKIP() << "strace is needed to stop vandu at one system call";
  VanduRun run;
  VaultFixture vault(run.app_dir());
  fill(vault, 300, 10);
  run.env["VANDU_ALLOW_DELETE"] = "1";
  // The commit flushes the rollback journal before it writes the database:
  // killed there, the batch never committed.
  const auto journal = vault.db_path().string() + "-journal";
  ASSERT_EQ(run_killed_at(run, {"tag-rm", kTag}, journal, "fdatasync,fsync"), 137);
  ASSERT_EQ(staged_files(run).size(), 1u);

  const auto next = run({"tag-rm", "nothing-holds-this"});
  ASSERT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(still_tagged(vault).size(), 300u);
  EXPECT_TRUE(staged_files(run).empty());
  const auto lines = audit_lines(run);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["uid"], "nothing-holds-this");
}

// A staged file torn or edited by hand says nothing about its batch: the
// next bulk run drops it unread, whatever member of its check is missing or
// of another type.
TEST(BulkWrites, AStagedFileWithoutAWholeCheckIsDroppedUnaudited) {
  const std::vector<std::string> checks = {
      R"({"uids":["0190f3c2-0000-7000-8000-000000000000"]})",
      R"({"effect":"removed"})",
      R"({"effect":"removed","uids":"0190f3c2-0000-7000-8000-000000000000"})",
      R"({"effect":7,"uids":[]})",
      R"({"effect":"renamed","uids":["0190f3c2-0000-7000-8000-000000000000"]})",
      R"({"effect":"untagged","uids":["0190f3c2-0000-7000-8000-000000000000"]})",
      R"({"effect":"untagged","tag":["bulk"],"uids":[1,null,"0190f3c2-0000-7000-8000-000000000000"]})",
      R"(["effect","removed"])",
      R"("removed")",
      R"({"effect":"rem)",
  };
  for (const std::string& check : checks) {
    SCOPED_TRACE(check);
    VanduRun run;
    VaultFixture vault(run.app_dir());
    fill(vault, 2, 1);
    run.env["VANDU_ALLOW_DELETE"] = "1";
    std::filesystem::create_directories(run.state_dir());
    const auto staged = run.state_dir() / "audit-pending-1-0.log";
    std::ofstream(staged)
        << check << "\n"
        << R"({"details":{},"dry_run":false,"op":"rm","ts":"2024-01-01T00:00:00+00:00","uid":"x"})"
        << "\n";
    const auto next = run({"tag-rm", "nothing-holds-this"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(staged_files(run).empty());
    const auto lines = audit_lines(run);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]["uid"], "nothing-holds-this");
  }
}

// A run that the vault stops part-way (here the app refuses one item's
// change, as a full disk or a lock held too long would refuse a batch)
// keeps the batches committed before it, and its error says how many items
// it changed: the vault and the audit log agree with that number.
struct StoppedRun {
  std::string op;
  std::string refusal;  // the app's trigger that refuses the one item
  std::regex said;      // the error's first part, with the count
};

TEST(BulkWrites, ARunStoppedPartWaySaysHowFarItGot) {
  constexpr int kItems = 400;
  constexpr int kRefused = 350;  // past the first batch
  std::vector<std::string> rm_args = {"rm"};
  for (int i = 0; i < kItems; ++i) rm_args.push_back(uid_of(i));
  const std::vector<StoppedRun> runs = {
      {"tag-rm", "BEFORE UPDATE ON vandus",
       std::regex(
           R"(error: tag-rm stopped after removing #bulk from (\d+) vandu\(s\): .*refused by the app\n)")},
      {"rm", "BEFORE DELETE ON vandus",
       std::regex(R"(error: rm stopped after deleting (\d+) of 400 vandu\(s\): .*refused by the app\n)")},
  };
  for (const StoppedRun& stopped : runs) {
    SCOPED_TRACE(stopped.op);
    VanduRun run;
    VaultFixture vault(run.app_dir());
    fill(vault, kItems, 10);
    run.env["VANDU_ALLOW_DELETE"] = "1";
    vault.exec("CREATE TRIGGER refuse " + stopped.refusal + " WHEN old.uid = '" + uid_of(kRefused) +
               "' BEGIN SELECT RAISE(ABORT, 'refused by the app'); END");
    const auto result = stopped.op == "rm" ? run(rm_args) : run({"tag-rm", kTag});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    std::smatch said;
    ASSERT_TRUE(std::regex_match(result.err, said, stopped.said)) << result.err;
    const std::size_t count = std::stoul(said[1].str());
    EXPECT_GT(count, 0u);
    EXPECT_LT(count, static_cast<std::size_t>(kRefused));
    const std::size_t changed =
        stopped.op == "rm" ? kItems + 10 - vault.count("vandus") : kItems - still_tagged(vault).size();
    EXPECT_EQ(changed, count);
    std::size_t audited = 0;
    for (const auto& line : audit_lines(run))
      audited += stopped.op == "rm" ? 1 : line["details"]["uids"].size();
    EXPECT_EQ(audited, count);
  }
}

}  // namespace
}  // namespace vandu
