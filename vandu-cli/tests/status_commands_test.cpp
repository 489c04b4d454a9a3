// status and where end to end.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

// Three items, one promoted, with byte sizes 40, 2 and unset, so status reports 3 vandus, 1 in
// Vault and 40 + 2 = 42 bytes.
void fill_three(VaultFixture& vault) {
  vault.insert({.uid = "a", .promoted = int64_t{1}, .byte_size = int64_t{40}});
  vault.insert({.uid = "b", .byte_size = int64_t{2}});
  vault.insert({.uid = "c"});
}

TEST(Status, NotInstalled) {
  VanduRun vandu;
  // The app folder exists but holds no vandus.db, which still counts as not installed.
  std::filesystem::create_directories(vandu.app_dir());
  const auto human = vandu({"status"});
  EXPECT_EQ(human.status, 0);
  EXPECT_EQ(human.out, "Vandu app: not installed (no local vault found).\nData dir checked: " +
                           vandu.app_dir().string() + "\n");
  EXPECT_EQ(human.err, "");
  // --json pretty-prints the object, while --ndjson writes the same object compactly on a single
  // line.
  EXPECT_EQ(vandu({"--json", "status"}).out, "{\n  \"installed\": false\n}\n");
  EXPECT_EQ(vandu({"--ndjson", "status"}).out, "{\"installed\":false}\n");
  // -q wins over --json.
  EXPECT_EQ(vandu({"-q", "--json", "status"}).out, human.out);
  // Asking for status must not create a database.
  EXPECT_FALSE(std::filesystem::exists(vandu.app_dir() / "vandus.db"));
}

TEST(Status, NotInstalledWithoutAnyFolderSaysSoAndSucceeds) {
  VanduRun vandu;
  // With both variables removed, no app data folder can be resolved at all.
  vandu.env["VANDU_APP_DIR"] = std::nullopt;
  vandu.env["HOME"] = std::nullopt;
  // Status answers in every state, so that an agent can always ask it first.
  const auto r = vandu({"status"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "Vandu app: not installed (no local vault found).\n"
            "Data dir checked: none (could not resolve the app data directory)\n");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(vandu({"--json", "status"}).status, 0);
  EXPECT_EQ(vandu({"-q", "status"}).status, 0);
}

TEST(Status, InstalledCountsAndSyncLine) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  fill_three(vault);
  EXPECT_EQ(vandu({"status"}).out, "Vandu app: installed\nLocal:     3 vandus (1 in Vault, 42 bytes)\n");
  // The sync line appears only once changes are queued; the earlier output and the empty vault
  // show none.
  vault.queue("a", "push");
  vault.queue("b", "delete");
  EXPECT_EQ(vandu({"status"}).out,
            "Vandu app: installed\nLocal:     3 vandus (1 in Vault, 42 bytes)\n"
            "Sync:      2 change(s) queued (the app pushes these)\n");
  const auto json = vandu({"--json", "status"});
  EXPECT_EQ(json.status, 0);
  // Keys come out in alphabetical order, and pending_sync counts both queued changes whatever
  // their kind.
  EXPECT_EQ(json.out,
            "{\n  \"bytes\": 42,\n  \"installed\": true,\n  \"pending_sync\": 2,\n  \"vandus\": 3,\n  "
            "\"vault\": 1\n}\n");
}

TEST(Status, EmptyVault) {
  VanduRun vandu;
  VaultFixture vault(vandu.app_dir());
  EXPECT_EQ(vandu({"status"}).out, "Vandu app: installed\nLocal:     0 vandus (0 in Vault, 0 bytes)\n");
}

// A vault that is there but cannot be used is reported, with exit status 0
// in every mode, whatever is wrong with it.
TEST(Status, AnUnusableVaultIsReportedNotFailed) {
  // problem_start is the text the JSON problem must begin with; an empty string accepts any
  // problem.
  struct Case {
    const char* what;
    std::string bytes;  // the file's content; empty with `folder`
    bool folder;
    std::string problem_start;
  };
  // Only the folder case expects a fixed start ("opening "); the others accept whatever message
  // reports the problem.
  const Case cases[] = {
      {"a folder", "", true, "opening "},
      {"an empty file", "", false, ""},
      {"a text file", std::string(200, 'x') + "\n", false, ""},
      {"another schema", "", false, ""},
  };
  for (const Case& c : cases) {
    VanduRun vandu;
    const std::filesystem::path db = vandu.app_dir() / "vandus.db";
    // In the folder case the database path itself becomes a folder; otherwise only its parent is
    // created and the file is written next.
    std::filesystem::create_directories(c.folder ? db : vandu.app_dir());
    if (!c.folder) std::ofstream(db, std::ios::binary) << c.bytes;
    // SQLite turns the empty file into a valid database holding only an unrelated table, so the
    // file opens but lacks the expected tables.
    if (std::string(c.what) == "another schema") {
      sqlite3* handle = nullptr;
      ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
      sqlite3_exec(handle, "CREATE TABLE notes (id INTEGER)", nullptr, nullptr, nullptr);
      sqlite3_close(handle);
    }
    const auto human = vandu({"status"});
    EXPECT_EQ(human.status, 0) << c.what;
    EXPECT_TRUE(human.out.starts_with("Vandu app: installed, but its vault cannot be used: ")) << human.out;
    // The human message must name the database path in every case.
    EXPECT_NE(human.out.find(db.string()), std::string::npos) << c.what << ": " << human.out;
    const auto json = vandu({"--json", "status"});
    EXPECT_EQ(json.status, 0) << c.what;
    const auto answer = nlohmann::json::parse(json.out);
    EXPECT_EQ(answer["installed"], true) << c.what;
    EXPECT_TRUE(answer["problem"].get<std::string>().starts_with(c.problem_start)) << json.out;
  }
}

TEST(Where, FiveLinesWhetherOrNotInstalled) {
  VanduRun vandu;
  const std::string app = vandu.app_dir().string();
  const std::string state = vandu.state_dir().string();
  // Labels are padded to one width; only the final installed value is left open, since it changes
  // with the vault.
  const std::string lines = "app data:  " + app + "\ndatabase:  " + app + "/vandus.db\nblobs:     " + app +
                            "/blobs\ncli state: " + state + "\ninstalled: ";
  EXPECT_EQ(vandu({"where"}).out, lines + "no\n");
  // Creating the vault changes only the last line, from no to yes.
  VaultFixture vault(vandu.app_dir());
  EXPECT_EQ(vandu({"where"}).out, lines + "yes\n");
  const std::string json = "{\n  \"app_data_dir\": \"" + app + "\",\n  \"blobs\": \"" + app +
                           "/blobs\",\n  \"cli_state_dir\": \"" + state + "\",\n  \"db\": \"" + app +
                           "/vandus.db\",\n  \"installed\": true\n}\n";
  EXPECT_EQ(vandu({"--json", "where"}).out, json);
  // --ndjson is the compact dump of the same object on one line.
  EXPECT_EQ(vandu({"--ndjson", "where"}).out, nlohmann::json::parse(json).dump() + "\n");
  // Printing locations must not create the state folder.
  EXPECT_FALSE(std::filesystem::exists(vandu.state_dir()));
}

// XDG_CONFIG_HOME moves the state folder to its vandu-cli subfolder while the app data folder
// stays where it was.
TEST(Where, StateFolderFollowsXdgNotTheAppDirVariable) {
  VanduRun vandu;
  const auto xdg = vandu.root() / "xdg";
  vandu.env["XDG_CONFIG_HOME"] = xdg.string();
  const auto r = vandu({"where"});
  EXPECT_NE(r.out.find("cli state: " + (xdg / "vandu-cli").string() + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("app data:  " + vandu.app_dir().string() + "\n"), std::string::npos);
}

TEST(Where, UnresolvableStateFolderKeepsEarlierLines) {
  VanduRun vandu;
  // Without HOME the state folder cannot be resolved; the app data line is still printed before
  // the error, and the exit status is 1.
  vandu.env["HOME"] = std::nullopt;
  const auto human = vandu({"where"});
  EXPECT_EQ(human.status, 1);
  EXPECT_TRUE(human.out.starts_with("app data:  ")) << human.out;
  EXPECT_EQ(human.out.find("cli state"), std::string::npos);
  EXPECT_EQ(human.err, "error: could not resolve a config directory\n");
  const auto json = vandu({"--json", "where"});
  EXPECT_EQ(json.status, 1);
  // In JSON mode a failure prints nothing on standard output, not a partial object.
  EXPECT_EQ(json.out, "");
}

}  // namespace
}  // namespace vandu
