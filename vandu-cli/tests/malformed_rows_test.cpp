// One row that cannot be read as an item (a REAL created_at, text that is not
// UTF-8) is left out of list and search with a warning naming its uid; the
// other rows are shown.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::VanduRun;
using testing::VaultFixture;

class MalformedRows : public ::testing::Test {
 protected:
  MalformedRows() : vault_(run_.app_dir()) {
    vault_.insert({.uid = "good-1", .created_at = int64_t{300}, .content = std::string("report one")});
    vault_.insert({.uid = "real-time", .created_at = 200.5, .content = std::string("report two")});
    vault_.insert(
        {.uid = "bad-utf8", .created_at = int64_t{100}, .content = std::string("report \xff three")});
    vault_.insert({.uid = "good-2", .created_at = int64_t{50}, .content = std::string("report four")});
  }
  VanduRun run_;
  VaultFixture vault_;
};

TEST_F(MalformedRows, ListAndSearchShowTheRestAndWarnByUid) {
  const std::string warnings =
      "warning: skipping vandu real-time: invalid column type Real at index 1, name: created_at\n"
      "warning: skipping vandu bad-utf8: invalid UTF-8 text at index 16\n";
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"-q", "list"}, {"-q", "search", "report"}}) {
    const auto result = run_(args);
    EXPECT_EQ(result.status, 0) << args[1];
    EXPECT_EQ(result.out, "good-1\ngood-2\n") << args[1];
    EXPECT_EQ(result.err, warnings) << args[1];
  }
}

TEST_F(MalformedRows, JsonModesWarnAsJsonAndPrintTheRest) {
  const auto result = run_({"--json", "list"});
  ASSERT_EQ(result.status, 0);
  const auto printed = nlohmann::json::parse(result.out);
  EXPECT_EQ(printed["count"], 2);
  EXPECT_EQ(
      result.err,
      R"({"warning":{"message":"skipping vandu real-time: invalid column type Real at index 1, name: created_at","uid":"real-time"}})"
      "\n"
      R"({"warning":{"message":"skipping vandu bad-utf8: invalid UTF-8 text at index 16","uid":"bad-utf8"}})"
      "\n");
}

TEST_F(MalformedRows, GetOfTheRowStillFails) {
  const auto result = run_({"get", "real-time"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: invalid column type Real at index 1, name: created_at\n");
}

}  // namespace
}  // namespace vandu
