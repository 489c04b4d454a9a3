// Standard output that goes away: a reader that closes the pipe early is no
// failure, and an add whose report cannot be written says that the item was
// saved, so that nobody adds it a second time.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vandu
