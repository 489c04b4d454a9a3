// tag, edit, promote and unpromote end to end on fixture vaults: the stored
// result, the sync queue, the audit line, the output, dry runs, and list
// columns that could not be read surviving the change.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "vandu_run.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::audit_lines;
using testing::FixtureRow;
using testing::FixtureSchema;
using testing::VanduRun;
using testing::VaultFixture;
using Rows = std::vector<std::vector<std::string>>;

constexpr const char* kUid = "0190f3c2-aaaa-7000-8000-000000000001";

// run_ is declared before vault_, so it is built first and vault_ can use run_.app_dir().
class MutationTest : public ::testing::Test {
 protected:
  explicit MutationTest(FixtureSchema schema = {}) : vault_(run_.app_dir(), schema) {}
  // Fixes uid and user_tags. Content is set to "body" only when the given row holds testing::Null
  // there.
  void insert(const std::string& user_tags, FixtureRow row = {}) {
    row.uid = kUid;
    row.user_tags = user_tags;
    if (std::holds_alternative<testing::Null>(row.content)) row.content = std::string("body");
    vault_.insert(row);
  }
  // The column name is pasted into the SQL as is, so only column names written by these tests
  // belong here. .at() throws if the kUid row is missing.
  std::string column(const std::string& name) {
    return vault_.rows(std::string("SELECT ") + name + " FROM vandus WHERE uid = '" + kUid + "'").at(0).at(0);
  }
  VanduRun run_;
  VaultFixture vault_;
};

// +ops, #ops and ops add "ops" once. After --, -#old and -x remove, and +x adds "x" back at the
// end: ["x","y","old"] becomes ["y","ops","x"]. The queued push takes the new updated_at, and the
// text index gets the tags joined by spaces.
TEST_F(MutationTest, TagAppliesTheSpecsSavesQueuesAndAudits) {
  insert(R"(["x","y","old"])");
  const auto result = run_({"tag", "0190f3c2", "+ops", "#ops", "ops", "--", "-#old", "-x", "+x"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "tag: 0190f3c2\n");
  EXPECT_EQ(column("user_tags"), R"(["y","ops","x"])");
  EXPECT_NE(column("updated_at"), "1700000000");
  EXPECT_EQ(vault_.rows("SELECT op, queued_at = (SELECT updated_at FROM vandus) FROM pending_ops"),
            (Rows{{"push", "1"}}));
  EXPECT_EQ(vault_.text("SELECT tags FROM vandus_fts"), "y ops x");
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["op"], "tag");
  EXPECT_EQ(lines[0]["uid"], kUid);
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"tags", {"y", "ops", "x"}}}));
}

// -draft before -- is a usage error with status 2; nothing is queued.
TEST_F(MutationTest, ARemovalBeforeTheDoubleDashIsAUsageError) {
  insert("[]");
  const auto result = run_({"tag", kUid, "-draft"});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
}

// A dry run prints its notice on stderr and changes no row or queue. It still writes an audit line
// with dry_run true and the tags it would have set. In --json mode the report goes to stdout and
// nothing to stderr.
TEST_F(MutationTest, DryRunTagLeavesTheVaultAloneButAudits) {
  insert(R"(["a"])");
  const auto result = run_({"--dry-run", "tag", kUid, "b"});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "[dry-run] would tag 0190f3c2\n");
  EXPECT_EQ(column("user_tags"), R"(["a"])");
  EXPECT_EQ(column("updated_at"), "1700000000");
  EXPECT_EQ(vault_.count("pending_ops"), 0);
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["dry_run"], true);
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"tags", {"a", "b"}}}));
  const auto json = run_({"--dry-run", "--json", "promote", kUid});
  EXPECT_EQ(json.err, "");
  EXPECT_EQ(nlohmann::json::parse(json.out),
            (nlohmann::json{{"dry_run", true}, {"ok", true}, {"op", "promote"}, {"uid", kUid}}));
}

// --set-tags splits on commas and drops blanks and repeats: "a, ,b,a" gives ["a","b"]. --title=
// stores an empty title, not NULL, and the note stays as it was. --set-tags= clears the list to
// [].
TEST_F(MutationTest, EditSetsTagsTitleAndNote) {
  insert(R"(["old"])", {.title = std::string("T"), .note = std::string("N")});
  const auto result = run_({"--json", "edit", kUid, "--set-tags", "a, ,b,a", "--title="});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(nlohmann::json::parse(result.out),
            (nlohmann::json{{"dry_run", false}, {"ok", true}, {"op", "edit"}, {"uid", kUid}}));
  EXPECT_EQ(vault_.rows("SELECT user_tags, title, note FROM vandus"), (Rows{{R"(["a","b"])", "", "N"}}));
  EXPECT_EQ(audit_lines(run_).at(0)["details"], nlohmann::json::object());
  ASSERT_EQ(run_({"edit", kUid, "--set-tags="}).status, 0);
  EXPECT_EQ(column("user_tags"), "[]");
}

// Even with no options, the row is written, a push is queued and an audit line is added. rich
// becomes NULL while have_blob and content are kept.
TEST_F(MutationTest, EditWithoutOptionsStillSavesPushesAndAudits) {
  insert(R"(["a"])", {.have_blob = int64_t{1}, .rich = std::string("<p>")});
  const auto result = run_({"edit", kUid});
  ASSERT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "edit: 0190f3c2\n");
  EXPECT_EQ(vault_.rows("SELECT user_tags, have_blob, rich, content FROM vandus"),
            (Rows{{R"(["a"])", "1", "NULL", "body"}}));
  EXPECT_EQ(vault_.count("pending_ops"), 1);
  EXPECT_EQ(audit_lines(run_).size(), 1u);
}

// Each command writes and audits even when the flag already has that value, so the second
// unpromote gives a third line.
TEST_F(MutationTest, PromoteAndUnpromoteSetTheFlagEveryTime) {
  insert("[]", {.promoted = int64_t{1}});
  for (const auto& [command, stored] : {std::pair{"promote", "1"}, {"unpromote", "0"}, {"unpromote", "0"}}) {
    const auto result = run_({command, kUid});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(command) + ": 0190f3c2\n");
    EXPECT_EQ(column("promoted"), stored);
  }
  const auto lines = audit_lines(run_);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0]["details"], (nlohmann::json{{"promoted", true}}));
  EXPECT_EQ(lines[2]["op"], "unpromote");
  EXPECT_EQ(lines[2]["details"], (nlohmann::json{{"promoted", false}}));
}

// Text in user_tags, tags and attachments that cannot be read as a list is kept byte for byte by
// commands that do not change it. tag replaces only user_tags.
TEST_F(MutationTest, UnreadableListColumnsSurviveChangesThatDoNotTouchThem) {
  const std::string bad_user_tags = R"(["a",)";
  const std::string bad_tags = R"({"not":"a list"})";
  const std::string bad_manifest = R"([{"name":"x.txt","size":-1}])";
  insert(bad_user_tags, {.tags = bad_tags, .attachments = bad_manifest});
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"promote", kUid}, {"edit", kUid, "--title", "new"}, {"unpromote", kUid}}) {
    ASSERT_EQ(run_(args).status, 0) << args[0];
    EXPECT_EQ(vault_.rows("SELECT user_tags, tags, attachments FROM vandus"),
              (Rows{{bad_user_tags, bad_tags, bad_manifest}}))
        << args[0];
  }
  EXPECT_EQ(column("title"), "new");
  // tag replaces the user tags but keeps the other two columns.
  ASSERT_EQ(run_({"tag", kUid, "fresh"}).status, 0);
  EXPECT_EQ(vault_.rows("SELECT user_tags, tags, attachments FROM vandus"),
            (Rows{{R"(["fresh"])", bad_tags, bad_manifest}}));
}

// An ambiguous prefix exits with 2 and an unknown one with 4; neither queues anything.
TEST_F(MutationTest, MissingItemsAndAmbiguousPrefixes) {
  insert("[]");
  vault_.insert({.uid = "0190f3c2-bbbb-7000-8000-000000000002"});
  EXPECT_EQ(run_({"tag", "0190f3c2", "x"}).status, 2);
  const auto missing = run_({"promote", "ffff"});
  EXPECT_EQ(missing.status, 4);
  EXPECT_EQ(vault_.count("pending_ops"), 0);
}

class MutationWithoutRich : public MutationTest {
 protected:
  MutationWithoutRich() : MutationTest(FixtureSchema{.rich = false}) {}
};

// promote still saves on a schema with no rich column.
TEST_F(MutationWithoutRich, SavesWithoutTheRichColumn) {
  insert("[]");
  ASSERT_EQ(run_({"promote", kUid}).status, 0);
  EXPECT_EQ(column("promoted"), "1");
}

}  // namespace
}  // namespace vandu
