// Errors of the vault that a user can act on: a file that is no vault, and a
// vault that another program keeps locked.
#include <gtest/gtest.h>

#include <fstream>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

TEST(VaultErrors, AFileThatIsNoVaultSaysSo) {
  struct Case {
    const char* bytes;
    const char* cause;
  };
  const Case cases[] = {
      {"", "it has no table vandus"},
      {"these are the notes of someone's diary, saved where the vault should be, and long enough to read\n",
       "file is not a database"},
  };
  for (const Case& c : cases) {
    VanduRun run;
    std::filesystem::create_directories(run.app_dir());
    const std::filesystem::path db = run.app_dir() / "vandus.db";
    std::ofstream(db, std::ios::binary) << c.bytes;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"get", "x"}, {"add", "text"}}) {
      const auto result = run(args);
      EXPECT_EQ(result.status, 1) << args[0];
      EXPECT_EQ(result.out, "") << args[0];
      EXPECT_EQ(result.err, "error: " + db.string() + " is not a Vandu vault: " + c.cause + "\n") << args[0];
    }
  }
}

TEST(VaultErrors, AVaultLockedByAnotherProgramSaysToRetry) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-aaaa", .content = std::string("held")});
  // Another writer holds the lock past the 5-second busy timeout.
  vault.exec("BEGIN EXCLUSIVE");
  const auto result = run({"--json", "add", "text"});
  vault.exec("ROLLBACK");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(
      result.err,
      "{\"error\":{\"code\":1,\"message\":\"the vault is busy: another program (such as the Vandu app) is "
      "writing to it; try again in a moment: database is locked\"}}\n");
  EXPECT_EQ(vault.count("vandus"), 1);
}

}  // namespace
}  // namespace vandu
