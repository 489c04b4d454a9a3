// Standard output that goes away: a reader that closes the pipe early is no
// failure, and an add whose report cannot be written says that the item was
// saved, so that nobody adds it a second time. Files that cannot be written
// whole (the shell's file size limit standing in for a full disk) end the
// command with status 1 and leave nothing half written behind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

// More than a pipe holds, so that the writer meets the closed end.
constexpr int kListedItems = 5000;

testsupport::ProgramResult run_shell(const VanduRun& vandu, const std::string& script) {
  testsupport::ProgramRun run;
  run.executable = "/bin/bash";
  run.args = {"-c", script, VANDU_EXE};
  run.env = vandu.env;
  return testsupport::run_program(run);
}

TEST(ClosedPipe, AListCutShortByHeadEndsQuietly) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vault.exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
      std::to_string(kListedItems) +
      ") INSERT INTO vandus (uid, created_at, updated_at, kind, source, promoted, byte_size, have_blob, "
      "tags, user_tags, content) SELECT printf('0190f3c2-%04d-7000-8000-000000000000', i), i, i, "
      "'string', 'clipboard', 0, 1, 0, '[]', '[]', 'x' FROM n");
  for (const std::string mode : {"-q", "--ndjson", "--json"}) {
    const auto r = run_shell(vandu, "\"$0\" " + mode + " list --limit " + std::to_string(kListedItems) +
                                        " | head -1; echo \"status ${PIPESTATUS[0]}\"");
    EXPECT_TRUE(r.out.ends_with("\nstatus 0\n")) << mode << ": " << r.out.substr(0, 200);
    EXPECT_EQ(r.err, "") << mode;
  }
  const auto first = run_shell(vandu, "\"$0\" -q list --limit 5000 | head -1");
  EXPECT_EQ(first.out, "0190f3c2-5000-7000-8000-000000000000\n");
}

TEST(FullOutput, AnAddWhoseReportIsLostNamesTheSavedItem) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  const auto human = run_shell(vandu, "exec \"$0\" add hello >/dev/full");
  EXPECT_EQ(human.status, 1);
  const std::string uid = *vault.text("SELECT uid FROM vandus");
  EXPECT_EQ(human.err,
            "error: saved vandu " + uid + ", but the report could not be written: No space left on device\n");

  vault.exec("DELETE FROM vandus");
  const auto json = run_shell(vandu, "exec \"$0\" --json add hello >/dev/full");
  EXPECT_EQ(json.status, 1);
  const std::string json_uid = *vault.text("SELECT uid FROM vandus");
  EXPECT_EQ(json.err, "{\"error\":{\"code\":1,\"message\":\"saved vandu " + json_uid +
                          ", but the report could not be written: No space left on device\"}}\n");

  // A dry run saved nothing and says nothing of the kind.
  const auto dry = run_shell(vandu, "exec \"$0\" --dry-run add hello >/dev/full");
  EXPECT_EQ(dry.status, 1);
  EXPECT_EQ(dry.err, "[dry-run] would add a 5-byte text vandu\nerror: No space left on device\n");
  EXPECT_EQ(vault.count("vandus"), 1);
}

// Under "ulimit -f" (in units of 1024 bytes) no file grows past the limit;
// the shell's own default would kill the process at the first such write.
constexpr int kFileLimitBlocks = 4;  // less than the skill text
constexpr std::size_t kPastTheLimit = 64 * 1024;

std::size_t files_in(const std::filesystem::path& folder) {
  if (!std::filesystem::exists(folder)) return 0;
  return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

TEST(FileSizeLimit, AWriteCutShortLeavesNoPartFileBehind) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  vandu.env["VANDU_ALLOW_DELETE"] = "1";
  const auto big = vandu.root() / "big.bin";
  const auto small = vandu.root() / "small.txt";
  std::ofstream(big, std::ios::binary) << std::string(kPastTheLimit, 'b');
  std::ofstream(small, std::ios::binary) << "small";
  const std::string blob_key = "0190f3c2-b10b-7000-8000-000000000000";
  std::filesystem::create_directories(vandu.app_dir() / "blobs");
  std::ofstream(vandu.app_dir() / "blobs" / blob_key, std::ios::binary) << std::string(kPastTheLimit, 'x');
  vault.insert({.uid = "0190f3c2-0001-7000-8000-000000000000", .content = std::string("little")});
  vault.insert({.uid = "0190f3c2-0002-7000-8000-000000000000",
                .kind = std::string("file"),
                .byte_size = static_cast<int64_t>(kPastTheLimit),
                .blob_key = blob_key,
                .have_blob = int64_t{1},
                .content = std::string(kPastTheLimit, 'c')});
  const auto out = vandu.root() / "out";
  std::filesystem::create_directories(out);
  const auto skill = vandu.root() / "skill";
  ASSERT_EQ(vandu({"skill", "--install", "--dir=" + skill.string()}).status, 0);
  const std::string skill_text = vandu({"skill"}).out;

  struct Case {
    std::string args;
    std::filesystem::path folder;  // holds after the run what it held before
  };
  const std::vector<Case> cases = {
      {"add --file=" + big.string(), vandu.app_dir() / "blobs"},
      {"add --file=" + small.string() + " --file=" + big.string(), vandu.app_dir() / "blobs"},
      {"export 0190f3c2-0002 " + (out / "copy.bin").string(), out},
      {"rm --yes 0190f3c2-0001 0190f3c2-0002", vandu.state_dir() / "trash"},
      {"skill --install --dir=" + skill.string(), skill},
  };
  const auto items = vault.count("vandus");
  for (const Case& c : cases) {
    const std::size_t before = files_in(c.folder);
    for (const std::string mode : {"", "--json "}) {
      const auto r = run_shell(
          vandu, "ulimit -f " + std::to_string(kFileLimitBlocks) + "; exec \"$0\" " + mode + c.args);
      EXPECT_EQ(r.status, 1) << c.args << ": " << r.err;
      EXPECT_NE(r.err.find("File too large"), std::string::npos) << c.args << ": " << r.err;
      EXPECT_EQ(files_in(c.folder), before) << c.args;
      EXPECT_EQ(vault.count("vandus"), items) << c.args;
    }
  }
  // The skill installed before is still there whole.
  EXPECT_EQ(testing::read_all(skill / "SKILL.md"), skill_text);
}

}  // namespace
}  // namespace vandu
