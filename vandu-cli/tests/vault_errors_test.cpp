// Errors of the vault that a user can act on: a file that is no vault, a
// vault that another program keeps locked, an app folder that cannot be
// read, a vault of another schema and one that is read-only, each naming the
// file and what is wrong with it; and a row the schema allows is shown.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>
#include <functional>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "vault/vault_open.h"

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
  EXPECT_EQ(result.err, "{\"error\":{\"code\":1,\"message\":\"the vault " + vault.db_path().string() +
                            " is busy: another program (such as the Vandu app) is writing to it; try again "
                            "in a moment: database is "
                            "locked\"}}\n");
  EXPECT_EQ(vault.count("vandus"), 1);
}

// Whatever is wrong with the app folder or the vault file, every command
// that opens the vault names the file and what is wrong with it, and
// status reports the same text as the vault's problem.
TEST(VaultErrors, EveryUnusableVaultNamesTheFileAndTheProblem) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path& app)> make;
    std::function<std::string(const std::filesystem::path& app)> message;
  };
  const auto damaged = [](const std::filesystem::path& app) {
    {
      VaultFixture vault(app);
      vault.exec("BEGIN");
      for (int i = 0; i < 200; ++i)
        vault.insert({.uid = "0190f3c2-" + std::to_string(i), .content = std::string(300, 'x')});
      vault.exec("COMMIT");
    }
    // The header survives, the pages after it are cut off.
    std::filesystem::resize_file(app / "vandus.db", 3 * 4096);
  };
  const Case cases[] = {
      {"app folder is a file", [](const std::filesystem::path& app) { std::ofstream(app) << "not a folder"; },
       [](const std::filesystem::path& app) {
         return "cannot read the app folder " + app.string() + ": it is not a folder";
       }},
      {"vault is a folder",
       [](const std::filesystem::path& app) { std::filesystem::create_directories(app / "vandus.db"); },
       [](const std::filesystem::path& app) {
         return "opening " + (app / "vandus.db").string() + ": it is a folder, not the vault's file";
       }},
      {"vault is damaged", damaged,
       [](const std::filesystem::path& app) {
         return (app / "vandus.db").string() + " is damaged: database disk image is malformed";
       }},
  };
  for (const Case& c : cases) {
    VanduRun run;
    c.make(run.app_dir());
    const std::string expected = c.message(run.app_dir());
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"list"}, {"get", "0190"}, {"tags"}}) {
      const auto result = run(args);
      EXPECT_EQ(result.status, 1) << c.name << " " << args[0];
      EXPECT_EQ(result.err, "error: " + expected + "\n") << c.name << " " << args[0];
    }
    const auto status = run({"--json", "status"});
    EXPECT_EQ(status.status, 0) << c.name;
    EXPECT_EQ(nlohmann::json::parse(status.out), (nlohmann::json{{"installed", true}, {"problem", expected}}))
        << c.name;
  }
}

std::vector<std::vector<std::string>> vault_commands() {
  return {{"list"}, {"get", "0190"}, {"search", "x"}, {"add", "text"}, {"tags"}};
}

// Reading needs only the folder to be searchable; root searches every
// folder, so the loop of links is the unreadable folder that holds for every
// user.
TEST(VaultErrors, AnAppFolderThatCannotBeReadIsNamedNotCalledMissing) {
  VanduRun run;
  std::filesystem::create_symlink(run.app_dir(), run.app_dir());
  const std::string expected =
      "cannot read the app folder " + run.app_dir().string() + ": Too many levels of symbolic links";
  for (const auto& args : vault_commands()) {
    const auto result = run(args);
    EXPECT_EQ(result.status, 1) << args[0];
    EXPECT_EQ(result.out, "") << args[0];
    EXPECT_EQ(result.err, "error: " + expected + "\n") << args[0];
  }
  const auto status = run({"--json", "status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(nlohmann::json::parse(status.out), (nlohmann::json{{"installed", true}, {"problem", expected}}));
  // A dangling link is still an app that is not there.
  std::filesystem::remove(run.app_dir());
  std::filesystem::create_symlink(run.root() / "gone", run.app_dir());
  EXPECT_EQ(run({"list"}).status, 3);
}

TEST(VaultErrors, AnAppFolderWithoutAccessIsNamedWithTheReason) {
  if (::geteuid() == 0) GTEST_SKIP() << "root searches a folder of mode 000";
  VanduRun run;
  VaultFixture vault(run.app_dir());
  std::filesystem::permissions(run.app_dir(), std::filesystem::perms::none);
  const auto result = run({"list"});
  std::filesystem::permissions(run.app_dir(), std::filesystem::perms::owner_all);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "error: cannot read the app folder " + run.app_dir().string() + ": Permission denied\n");
}

TEST(VaultErrors, ARowWithoutASizeIsShownAsSizeZero) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  const std::string uid = "0190f3c2-aaaa-7000-8000-000000000001";
  vault.insert({.uid = uid, .byte_size = testing::Null{}, .content = std::string("sized nothing")});
  vault.insert({.uid = "0190f3c2-bbbb-7000-8000-000000000002", .byte_size = int64_t{5}});
  const auto list = run({"-q", "list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  EXPECT_EQ(list.out, "0190f3c2-bbbb-7000-8000-000000000002\n0190f3c2-aaaa-7000-8000-000000000001\n");
  const auto get = run({"--json", "get", uid});
  ASSERT_EQ(get.status, 0) << get.err;
  const auto item = nlohmann::json::parse(get.out);
  EXPECT_EQ(item["byte_size"], 0);
  EXPECT_EQ(item["content"], "sized nothing");
  EXPECT_EQ(run({"-q", "search", "sized"}).out, uid + "\n");
}

TEST(VaultErrors, AVaultOfAnotherSchemaNamesTheFileAndWhatItLacks) {
  struct Case {
    const char* sql;  // run on a whole vault
    std::vector<std::string> args;
    const char* lacks;
  };
  const Case cases[] = {
      {"ALTER TABLE vandus DROP COLUMN note", {"list"}, "no column note"},
      {"ALTER TABLE vandus DROP COLUMN note", {"add", "text"}, "no column note"},
      {"DROP TABLE pending_ops", {"add", "text"}, "no table pending_ops"},
      {"DROP TABLE vandus_fts", {"add", "text"}, "no table vandus_fts"},
  };
  for (const Case& c : cases) {
    VanduRun run;
    VaultFixture vault(run.app_dir());
    vault.exec(c.sql);
    const auto result = run(c.args);
    EXPECT_EQ(result.status, 1) << c.sql;
    EXPECT_EQ(result.err, "error: " + vault.db_path().string() + " has another schema: " + c.lacks + "\n")
        << c.sql;
  }
}

TEST(VaultErrors, AReadOnlyVaultNamesTheFile) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  vault.insert({.uid = "0190f3c2-aaaa-7000-8000-000000000001", .content = std::string("kept")});
  // A read-only open is what SQLite falls back to for a file it may not write.
  auto db = open_vault_at("file:" + vault.db_path().string() + "?mode=ro");
  ASSERT_TRUE(db) << db.error().display();
  const Status write = db->execute("UPDATE vandus SET note = 'x'");
  ASSERT_FALSE(write);
  EXPECT_EQ(write.error().display(),
            vault.db_path().string() + " is read-only: attempt to write a readonly database");
}

TEST(VaultErrors, AVaultFileWithoutWriteAccessNamesTheFile) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes a file of mode 0444";
  VanduRun run;
  VaultFixture vault(run.app_dir());
  std::filesystem::permissions(vault.db_path(), std::filesystem::perms::owner_read);
  const auto result = run({"add", "text"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "error: " + vault.db_path().string() + " is read-only: attempt to write a readonly database\n");
  EXPECT_EQ(run({"-q", "list"}).status, 0);
}

}  // namespace
}  // namespace vandu
