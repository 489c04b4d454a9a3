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
      "warning: skipping vandu real-time: its created_at is a real number, not an integer\n"
      "warning: skipping vandu bad-utf8: its content is not valid UTF-8 text\n";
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
      R"({"warning":{"message":"skipping vandu real-time: its created_at is a real number, not an integer","uid":"real-time"}})"
      "\n"
      R"({"warning":{"message":"skipping vandu bad-utf8: its content is not valid UTF-8 text","uid":"bad-utf8"}})"
      "\n");
}

// The row is named, with the file and what is wrong with it, not the reader's internals.
TEST_F(MalformedRows, GetOfTheRowStillFailsNamingWhatIsWrong) {
  const auto result = run_({"get", "real-time"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "error: vandu real-time in " + vault_.db_path().string() +
                            " cannot be read: its created_at is a real number, not an integer\n");
}

// Every way a stored value can fail its column, each named for what it is:
// the item, the file, the column and what the column held instead.
TEST(MalformedRowKinds, EachNamesTheItemTheFileAndTheColumn) {
  VanduRun run;
  VaultFixture vault(run.app_dir());
  struct Case {
    testing::FixtureRow row;
    std::string problem;
  };
  const Case cases[] = {
      {{.uid = "null-created", .created_at = testing::Null{}}, "its created_at is NULL, not an integer"},
      {{.uid = "real-updated", .updated_at = 1.25}, "its updated_at is a real number, not an integer"},
      {{.uid = "text-promoted", .promoted = std::string("yes")}, "its promoted is text, not an integer"},
      {{.uid = "real-size", .byte_size = 2.5}, "its byte_size is a real number, not an integer"},
      {{.uid = "null-blob-flag", .have_blob = testing::Null{}}, "its have_blob is NULL, not an integer"},
      {{.uid = "binary-kind"}, "its kind is binary data, not text"},
      {{.uid = "bad-title", .title = std::string("caf\xE9")}, "its title is not valid UTF-8 text"},
  };
  for (const Case& c : cases) vault.insert(c.row);
  vault.exec("UPDATE vandus SET kind = x'01' WHERE uid = 'binary-kind'");
  vault.exec("UPDATE vandus SET content = x'00ff' WHERE uid = 'bad-title'");
  for (const Case& c : cases) {
    const auto result = run({"get", c.row.uid});
    EXPECT_EQ(result.status, 1) << c.row.uid;
    EXPECT_EQ(result.err, "error: vandu " + c.row.uid + " in " + vault.db_path().string() +
                              " cannot be read: " + c.problem + "\n");
  }
  // A stored size of NULL is no fault: the item shows with size 0.
  vault.insert({.uid = "null-size", .byte_size = testing::Null{}, .content = std::string("x")});
  const auto shown = run({"--json", "get", "null-size"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(nlohmann::json::parse(shown.out)["byte_size"], 0);
  // Totals over such rows still count: status reports them, not an unusable vault.
  const auto status = run({"--json", "status"});
  EXPECT_EQ(status.status, 0);
  EXPECT_EQ(nlohmann::json::parse(status.out)["installed"], true);
  EXPECT_EQ(nlohmann::json::parse(status.out)["vandus"], std::size(cases) + 1);
}

}  // namespace
}  // namespace vandu
