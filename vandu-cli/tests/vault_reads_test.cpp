// Reading the vault: opening, the item reading rules, uid prefixes, counts
// and tag counting, on fixture vaults.
#include <gtest/gtest.h>

#include "commands/read_commands.h"
#include "temp_dir.h"
#include "vault/vault_db.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureRow;
using testing::FixtureSchema;
using testing::Null;
using testing::VaultFixture;

// temp_ is declared before fixture_, so the temporary folder exists before the fixture builds its
// vault there and is removed only after the fixture is gone.
class VaultTest : public ::testing::Test {
 protected:
  // Google Test builds the fixture with the default schema. Tests that need another schema make
  // their own VaultFixture.
  explicit VaultTest(FixtureSchema schema = {}) : fixture_(temp_.path() / "app", schema) {}

  // A failed open becomes an exception carrying the display text, so the test stops with the
  // reason. On success the VaultDb is moved out of the result.
  VaultDb open() {
    auto db = open_vault_at(fixture_.db_path());
    if (!db) throw std::runtime_error(db.error().display());
    return std::move(db).value();
  }

  testsupport::TempDir temp_;
  VaultFixture fixture_;
};

TEST_F(VaultTest, HasRichFollowsTheSchema) {
  EXPECT_TRUE(open().has_rich());
  // has_rich must report false for a vault made without it, and true for one made with rich_first,
  // each in its own folder.
  for (const FixtureSchema schema :
       {FixtureSchema{.rich = false}, FixtureSchema{.rich = true, .rich_first = true}}) {
    testsupport::TempDir other;
    VaultFixture vault(other.path() / "app", schema);
    auto db = open_vault_at(vault.db_path());
    ASSERT_TRUE(db.ok());
    EXPECT_EQ(db->has_rich(), schema.rich);
  }
}

TEST_F(VaultTest, NotADatabaseFailsAtTheProbe) {
  // 4096 bytes of 'x' fill a whole page, so the open fails with "not a database" and exit status
  // 1.
  const auto path = temp_.write("junk/vandus.db", std::string(4096, 'x'));
  auto db = open_vault_at(path);
  ASSERT_FALSE(db.ok());
  EXPECT_EQ(db.error().exit_status(), 1);
  EXPECT_NE(db.error().display().find("not a database"), std::string::npos) << db.error().display();
}

TEST_F(VaultTest, OpenFailureCarriesTheOpeningContext) {
  // A folder in place of the file must fail with a message that starts with "opening", the path
  // and a colon.
  auto db = open_vault_at(temp_.path());  // a folder
  ASSERT_FALSE(db.ok());
  EXPECT_TRUE(db.error().display().starts_with("opening " + temp_.path().string() + ": "))
      << db.error().display();
}

// reads says whether get_item should succeed. check runs only for rows that read, and is nullptr
// for the others.
struct RowCase {
  const char* name;
  FixtureRow row;
  bool reads;
  std::function<void(const Vandu&)> check;
};

// Rows that read have bad or missing JSON replaced by defaults: empty tags, no attachments, kind
// "string" and source "clipboard". One bad attachment empties the whole list, even when the other
// entry is valid. Rows that fail have a column of the wrong storage class, or a note that is not
// UTF-8.
TEST_F(VaultTest, StoredRowsReadByTheRules) {
  const std::vector<RowCase> cases = {
      {"null kind and source",
       {.uid = "u01", .kind = Null{}, .source = Null{}},
       true,
       [](const Vandu& v) {
         EXPECT_EQ(v.kind, "string");
         EXPECT_EQ(v.source, "clipboard");
       }},
      {"tags not JSON",
       {.uid = "u02", .tags = std::string("nope")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.tags.empty()); }},
      {"tags with a number",
       {.uid = "u03", .tags = std::string(R"(["a",1])")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.tags.empty()); }},
      {"tags empty text",
       {.uid = "u04", .tags = std::string("")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.tags.empty()); }},
      {"tags with trailing text",
       {.uid = "u05", .tags = std::string(R"(["a"] x)")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.tags.empty()); }},
      {"tags keep order and repeats",
       {.uid = "u06", .user_tags = std::string(R"( ["b","a","b"] )")},
       true,
       [](const Vandu& v) {
         EXPECT_EQ(v.user_tags, (std::vector<std::string>{"b", "a", "b"}));
       }},
      {"attachment without id",
       {.uid = "u07", .attachments = std::string(R"([{"id":"a","name":"x","size":1},{"name":"y"}])")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.attachments.empty()); }},
      {"attachment defaults",
       {.uid = "u08", .attachments = std::string(R"([{"id":"a","mime":null,"extra":[1]}])")},
       true,
       [](const Vandu& v) {
         ASSERT_EQ(v.attachments.size(), 1u);
         EXPECT_EQ(v.attachments[0].name, "");
         EXPECT_EQ(v.attachments[0].size, 0u);
         EXPECT_FALSE(v.attachments[0].mime.has_value());
       }},
      {"attachment repeated key",
       {.uid = "u09", .attachments = std::string(R"([{"id":"a","id":"b"}])")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.attachments.empty()); }},
      {"attachment fractional size",
       {.uid = "u10", .attachments = std::string(R"([{"id":"a","size":1.5}])")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.attachments.empty()); }},
      {"attachment negative size",
       {.uid = "u11", .attachments = std::string(R"([{"id":"a","size":-1}])")},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.attachments.empty()); }},
      {"attachment full",
       {.uid = "u12",
        .attachments = std::string(R"([{"id":"a","name":"n.txt","mime":"text/plain","size":7}])")},
       true,
       [](const Vandu& v) {
         ASSERT_EQ(v.attachments.size(), 1u);
         EXPECT_EQ(v.attachments[0].mime, "text/plain");
         EXPECT_EQ(v.attachments[0].size, 7u);
       }},
      {"promoted 2 is true",
       {.uid = "u13", .promoted = int64_t{2}},
       true,
       [](const Vandu& v) { EXPECT_TRUE(v.promoted); }},
      {"empty title stays empty",
       {.uid = "u14", .title = std::string("")},
       true,
       [](const Vandu& v) { EXPECT_EQ(v.title, ""); }},
      {"real created_at", {.uid = "u20", .created_at = 1.5}, false, nullptr},
      {"null created_at", {.uid = "u21", .created_at = Null{}}, false, nullptr},
      {"text byte_size", {.uid = "u22", .byte_size = std::string("big")}, false, nullptr},
      {"blob title", {.uid = "u23"}, false, nullptr},
      {"invalid UTF-8 note", {.uid = "u24", .note = std::string("\xFF\xFE")}, false, nullptr},
  };
  // Every row is inserted before the vault is opened, and all of them share one vault.
  for (const RowCase& c : cases) fixture_.insert(c.row);
  // A kText column turns bound numbers into text; a blob keeps its class.
  fixture_.exec("UPDATE vandus SET title = x'41' WHERE uid = 'u23'");
  VaultDb db = open();
  for (const RowCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto item = get_item(db, c.row.uid);
    // A row that breaks the rules is an error, not an absent item, so ok() alone tells the two
    // outcomes apart.
    ASSERT_EQ(item.ok(), c.reads) << (item.ok() ? "" : item.error().display());
    if (!c.reads) continue;
    // Each uid was inserted, so a successful read must find the item.
    ASSERT_TRUE(item->has_value());
    c.check(**item);
  }
}

// get_item matches only the whole uid with the same case, unlike resolve_uid, which accepts a
// prefix and ignores ASCII case.
TEST_F(VaultTest, GetItemIsExact) {
  fixture_.insert({.uid = "abc"});
  VaultDb db = open();
  EXPECT_TRUE(get_item(db, "abc")->has_value());
  EXPECT_FALSE(get_item(db, "ABC")->has_value());
  EXPECT_FALSE(get_item(db, "ab")->has_value());
}

// The pause between bulk batches ends once the app has written: the
// version tells another connection's commit from none, in both journal
// modes, and a change of this connection's own does not count afterwards.
TEST_F(VaultTest, DataVersionChangesWithAnotherConnectionsCommit) {
  // The same checks run in rollback-journal mode and then in WAL mode, each on a fresh vault.
  for (const bool wal : {false, true}) {
    testsupport::TempDir other;
    VaultFixture vault(other.path() / "app");
    if (wal) vault.exec("PRAGMA journal_mode=WAL");
    auto db = open_vault_at(vault.db_path());
    ASSERT_TRUE(db) << db.error().display();
    ASSERT_TRUE(db->execute("BEGIN DEFERRED"));
    ASSERT_TRUE(db->prepare("INSERT INTO pending_ops (uid, op, queued_at) VALUES ('own', 'push', 1)")->run());
    ASSERT_TRUE(db->execute("COMMIT"));
    const auto before = db->data_version();
    ASSERT_TRUE(before.has_value());
    // Two reads with no commit in between give the same value.
    EXPECT_EQ(db->data_version(), before) << "wal " << wal;
    // The fixture writes through its own connection, which stands for the app's write.
    vault.insert({.uid = "written-by-the-app"});
    const auto after = db->data_version();
    ASSERT_TRUE(after.has_value());
    EXPECT_NE(*after, *before) << "wal " << wal;
    // Once the other connection's commit has been seen, the value stays the same until there is
    // another commit.
    EXPECT_EQ(db->data_version(), after) << "wal " << wal;
  }
}

TEST_F(VaultTest, ResolveUid) {
  // Zero padding for i below 10 gives "p00" through "p59": 60 uids that all start with "p".
  for (int i = 0; i < 60; ++i)
    fixture_.insert({.uid = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i)});
  fixture_.insert({.uid = "q1"});
  fixture_.insert({.uid = "q1x"});
  fixture_.insert({.uid = "ab_c"});
  fixture_.insert({.uid = "a%bz"});
  VaultDb db = open();

  EXPECT_EQ(*resolve_uid(db, "q1"), "q1");    // exact beats being a prefix of q1x
  EXPECT_EQ(*resolve_uid(db, "q1X"), "q1x");  // prefixes ignore ASCII case
  EXPECT_EQ(*resolve_uid(db, "ab_"), "ab_c");

  auto ambiguous = resolve_uid(db, "p");
  ASSERT_FALSE(ambiguous.ok());
  // Exit status 2 means the prefix is ambiguous. A prefix with no match gives status 4.
  EXPECT_EQ(ambiguous.error().exit_status(), 2);
  // The true number of matches, past the 50 uids the lookup reads.
  EXPECT_EQ(ambiguous.error().display(), "'p' matches 60 vandus; use a longer id");

  auto none = resolve_uid(db, "zz");
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error().exit_status(), 4);
  EXPECT_EQ(none.error().display(), "no vandu matching 'zz'");

  // Wildcards typed by a user match only themselves.
  for (const char* typed : {"%", "_", "p_1", "a_b"}) {
    auto r = resolve_uid(db, typed);
    ASSERT_FALSE(r.ok()) << typed;
    EXPECT_EQ(r.error().exit_status(), 4) << typed;
  }
  // A literal "%" in the prefix does match the uid that contains it.
  EXPECT_EQ(*resolve_uid(db, "a%"), "a%bz");
}

TEST_F(VaultTest, CountsAndTotals) {
  // An empty vault gives a count of zero, zero totals, and empty maps of both kinds of tag.
  VaultDb empty = open();
  EXPECT_EQ(*count_items(empty), 0);
  EXPECT_EQ(vault_totals(empty)->bytes, 0);
  EXPECT_EQ(vault_totals(empty)->promoted, 0);
  auto no_tags = tag_counts(empty);
  EXPECT_TRUE(no_tags->user.empty() && no_tags->machine.empty());

  fixture_.insert({.uid = "a",
                   .promoted = int64_t{1},
                   .byte_size = int64_t{40},
                   .tags = std::string(R"(["x","x","b"])"),
                   .user_tags = std::string(R"(["Ops"])")});
  fixture_.insert({.uid = "b",
                   .byte_size = int64_t{2},
                   .tags = std::string("bad"),
                   .user_tags = std::string(R"(["ops","Ops"])")});
  fixture_.queue("a", "push");
  fixture_.queue("b", "delete");
  VaultDb db = open();
  EXPECT_EQ(*count_items(db), 2);
  EXPECT_EQ(*count_pending(db), 2);
  // The byte sizes add up as 40 + 2 = 42. Only row "a" is promoted.
  EXPECT_EQ(vault_totals(db)->bytes, 42);
  EXPECT_EQ(vault_totals(db)->promoted, 1);
  auto counts = tag_counts(db);
  ASSERT_TRUE(counts.ok());
  // Row a's repeated "x" is counted twice. Row b's tags, "bad", are not JSON and add nothing.
  EXPECT_EQ(counts->machine, (TagCountMap{{"b", 1}, {"x", 2}}));
  // User tags are counted per case: "Ops" appears in both rows and "ops" only in b.
  EXPECT_EQ(counts->user, (TagCountMap{{"Ops", 2}, {"ops", 1}}));
}

TEST_F(VaultTest, StatementCacheReusesAndEvicts) {
  VaultDb db = open();
  sqlite3_stmt* first = nullptr;
  {
    // The leased statement goes back to the cache when it leaves this scope. Only its raw pointer
    // is kept, for comparison.
    auto stmt = db.prepare("SELECT 1");
    ASSERT_TRUE(stmt.ok());
    first = stmt->raw();
  }
  {
    auto again = db.prepare("SELECT 1");
    // The same text, prepared after the lease ended, gets back the cached statement.
    EXPECT_EQ(again->raw(), first);
    // The same text while leased gets a statement of its own.
    auto parallel = db.prepare("SELECT 1");
    EXPECT_NE(parallel->raw(), first);
  }
  // This prepares capacity + 1 new texts, "SELECT 2" up to "SELECT capacity+2". That pushes the
  // cache past its capacity.
  for (int i = 0; i < static_cast<int>(kStatementCacheCapacity) + 1; ++i)
    ASSERT_TRUE(db.prepare("SELECT " + std::to_string(i + 2)).ok());
  // "SELECT 1" was the least recently used and is gone; preparing it works anew.
  EXPECT_TRUE(db.prepare("SELECT 1").ok());
}

TEST(DedupTags, DropsEmptyAndRepeatsKeepsCaseAndBlanks) {
  std::vector<std::string> tags = {"b", "", "a", "b", "A", " a"};
  dedup_tags(tags);
  // Empty strings and exact repeats are dropped, and first occurrences keep their order. "A" and "
  // a" are distinct from "a".
  EXPECT_EQ(tags, (std::vector<std::string>{"b", "a", "A", " a"}));
}

}  // namespace
}  // namespace vandu
