// The index and queue rows that bulk tag-rm and rm leave, for vaults whose
// full-text tables are declared in different ways and whose index rows lie
// in another order than the items: each full-text index stays whole, every
// changed item keeps exactly one row with its new texts, every deleted item
// loses all of its rows, and only the sync rejections of the operations
// queued again are cleared.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "commands/write_batches.h"
#include "temp_dir.h"
#include "vandu_run.h"
#include "vault/tag_holders.h"
#include "vault/vault_open.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureSchema;
using testing::VanduRun;
using testing::VaultFixture;

constexpr int kItems = 240;

std::string uid_of(int i) {
  char text[64];
  std::snprintf(text, sizeof text, "0190f3c2-0000-7000-8000-%012d", i);
  return text;
}
std::string word_of(int i) { return "word" + std::to_string(i); }
// Every third item is left alone; the others hold the tag, in one list or both.
bool tagged(int i) { return i % 3 != 0; }

struct VaultShape {
  const char* name;
  const char* fts;      // the declaration of vandus_fts
  const char* tri;      // of vandus_tri
  const char* vectors;  // of vectors
  bool fts_uid_last;    // vandus_fts declares uid after body and tags
  bool tri_uid_last;
  bool duplicate_rows;  // a few tagged items have a second, stale row in each full-text table
};

const VaultShape kShapes[] = {
    {"default", "fts5(uid UNINDEXED, body, tags)", "fts5(uid UNINDEXED, body, tokenize='trigram')",
     "(uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB)", false, false, false},
    {"uid declared last", "fts5(body, tags, uid UNINDEXED)", "fts5(body, uid UNINDEXED, tokenize='trigram')",
     "(uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB)", true, true, false},
    {"stale second rows", "fts5(uid UNINDEXED, body, tags)", "fts5(uid UNINDEXED, body, tokenize='trigram')",
     "(uid TEXT NOT NULL, model TEXT, dim INTEGER, data BLOB)", false, false, true},
    {"vectors without rowid", "fts5(uid UNINDEXED, body, tags, tokenize='porter unicode61')",
     "fts5(uid UNINDEXED, body, tokenize='trigram')",
     "(uid TEXT NOT NULL, model TEXT NOT NULL, PRIMARY KEY (uid, model)) WITHOUT ROWID", false, false, false},
};

void PrintTo(const VaultShape& shape, std::ostream* out) { *out << shape.name; }

std::string quoted(const std::string& text) { return "'" + text + "'"; }

class BulkIndexRows : public ::testing::TestWithParam<VaultShape> {
 protected:
  BulkIndexRows() : vault_(run_.app_dir(), FixtureSchema{.fts = false, .tri = false}) {
    const VaultShape& shape = GetParam();
    vault_.exec("DROP TABLE vectors");
    vault_.exec(std::string("CREATE TABLE vectors ") + shape.vectors);
    vault_.exec(std::string("CREATE VIRTUAL TABLE vandus_fts USING ") + shape.fts);
    vault_.exec(std::string("CREATE VIRTUAL TABLE vandus_tri USING ") + shape.tri);
    vault_.exec("BEGIN");
    for (int i = 0; i < kItems; ++i) {
      const std::string tags = tagged(i) && i % 2 == 0 ? R"(["bulk","pdf"])" : R"(["pdf"])";
      const std::string user = tagged(i) && i % 4 != 0 ? R"(["ops","bulk"])" : R"(["ops"])";
      vault_.insert({.uid = uid_of(i), .tags = tags, .user_tags = user, .content = word_of(i) + " common"},
                    false);
      vault_.exec("INSERT INTO vectors (uid, model) VALUES (" + quoted(uid_of(i)) + ", 'm')");
    }
    // The index rows in another order than the items, as an app that
    // re-indexes now and then leaves them.
    std::vector<int> order(kItems);
    for (int i = 0; i < kItems; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (int i : order) {
      add_index_rows(i, old_tag_text(i));
      if (shape.duplicate_rows && tagged(i) && i % 10 == 1) add_index_rows(i, "stale");
    }
    for (int i = 0; i < kItems; ++i) {
      vault_.reject(uid_of(i), "push");
      vault_.reject(uid_of(i), "delete");
      vault_.reject(uid_of(i), "other");
    }
    vault_.exec("COMMIT");
    run_.env["VANDU_ALLOW_DELETE"] = "1";
  }

  std::string old_tag_text(int i) {
    std::string text = tagged(i) && i % 2 == 0 ? "bulk pdf" : "pdf";
    text += tagged(i) && i % 4 != 0 ? " ops bulk" : " ops";
    return text;
  }

  void add_index_rows(int i, const std::string& tag_text) {
    const std::string uid = quoted(uid_of(i));
    const std::string body = quoted(word_of(i) + " common");
    vault_.exec("INSERT INTO vandus_fts (uid, body, tags) VALUES (" + uid + ", " + body + ", " +
                quoted(tag_text) + ")");
    vault_.exec("INSERT INTO vandus_tri (uid, body) VALUES (" + uid + ", " +
                quoted(word_of(i) + " common " + tag_text) + ")");
  }

  // FTS5's own check that the index matches the rows.
  void expect_whole_indexes() {
    EXPECT_NO_THROW(vault_.exec("INSERT INTO vandus_fts (vandus_fts) VALUES ('integrity-check')"));
    EXPECT_NO_THROW(vault_.exec("INSERT INTO vandus_tri (vandus_tri) VALUES ('integrity-check')"));
  }

  std::vector<std::string> index_texts(const std::string& table, const std::string& column, int i) {
    std::vector<std::string> texts;
    for (const auto& row :
         vault_.rows("SELECT " + column + " FROM " + table + " WHERE uid = " + quoted(uid_of(i))))
      texts.push_back(row.at(0));
    return texts;
  }

  std::vector<std::string> rejected_ops(int i) {
    std::vector<std::string> ops;
    for (const auto& row :
         vault_.rows("SELECT op FROM sync_rejections WHERE uid = " + quoted(uid_of(i)) + " ORDER BY op"))
      ops.push_back(row.at(0));
    return ops;
  }

  VanduRun run_;
  VaultFixture vault_;
};

TEST_P(BulkIndexRows, TagRmRewritesEachChangedItemsRowsWhereTheyLie) {
  const auto result = run_({"tag-rm", "bulk"});
  ASSERT_EQ(result.status, 0) << result.err;
  int changed = 0;
  for (int i = 0; i < kItems; ++i) changed += tagged(i) ? 1 : 0;
  EXPECT_EQ(result.out, "removed #bulk from " + std::to_string(changed) + " vandu(s)\n");
  expect_whole_indexes();
  EXPECT_EQ(*vault_.integer("SELECT COUNT(*) FROM vandus_fts WHERE vandus_fts MATCH 'bulk'"), 0);
  EXPECT_EQ(*vault_.integer("SELECT COUNT(*) FROM vandus_tri WHERE vandus_tri MATCH 'bulk'"), 0);
  for (int i = 0; i < kItems; ++i) {
    SCOPED_TRACE(uid_of(i));
    if (!tagged(i)) {
      EXPECT_EQ(index_texts("vandus_fts", "tags", i), std::vector<std::string>{old_tag_text(i)});
      EXPECT_EQ(rejected_ops(i), (std::vector<std::string>{"delete", "other", "push"}));
      continue;
    }
    EXPECT_EQ(index_texts("vandus_fts", "tags", i), std::vector<std::string>{"pdf ops"});
    EXPECT_EQ(index_texts("vandus_tri", "body", i), std::vector<std::string>{word_of(i) + " common pdf ops"});
    EXPECT_EQ(*vault_.integer("SELECT COUNT(*) FROM vandus_fts WHERE vandus_fts MATCH " + quoted(word_of(i))),
              1);
    EXPECT_EQ(rejected_ops(i), (std::vector<std::string>{"delete", "other"}));
  }
  EXPECT_EQ(*vault_.integer("SELECT COUNT(*) FROM pending_ops WHERE op = 'push'"), changed);
}

TEST_P(BulkIndexRows, RmTakesEveryRowOfTheNamedItemsInAnyOrder) {
  std::vector<std::string> args{"rm"};
  std::vector<int> named;
  for (int i = 0; i < kItems; ++i)
    if (tagged(i)) named.push_back(i);
  std::shuffle(named.begin(), named.end(), std::mt19937(11));
  for (int i : named) args.push_back(uid_of(i));
  const auto result = run_(args);
  ASSERT_EQ(result.status, 0) << result.err;
  expect_whole_indexes();
  const int64_t kept = kItems - static_cast<int64_t>(named.size());
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "vectors"})
    EXPECT_EQ(vault_.count(table), kept) << table;
  for (int i = 0; i < kItems; ++i) {
    SCOPED_TRACE(uid_of(i));
    const auto queued = vault_.rows("SELECT op FROM pending_ops WHERE uid = " + quoted(uid_of(i)));
    if (!tagged(i)) {
      EXPECT_EQ(index_texts("vandus_fts", "body", i), std::vector<std::string>{word_of(i) + " common"});
      EXPECT_EQ(rejected_ops(i), (std::vector<std::string>{"delete", "other", "push"}));
      EXPECT_TRUE(queued.empty());
      continue;
    }
    EXPECT_TRUE(index_texts("vandus_fts", "body", i).empty());
    EXPECT_TRUE(index_texts("vandus_tri", "body", i).empty());
    EXPECT_EQ(rejected_ops(i), std::vector<std::string>{"other"});
    EXPECT_EQ(queued, (std::vector<std::vector<std::string>>{{"delete"}}));
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, BulkIndexRows, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<VaultShape>& info) {
                           std::string name = info.param.name;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

// The lists that hold a tag, however their JSON spells it: a list without
// a backslash holds the tag's bytes; with escapes it is read in full.
TEST(TagHolders, FindsExactlyTheListsHoldingTheTagInAnySpelling) {
  struct Case {
    const char* tags;
    const char* user_tags;
    bool holds;
  };
  const Case cases[] = {
      {R"(["café"])", "[]", true},          {R"(["caf\u00e9"])", "[]", true},
      {"[]", R"(["x","caf\u00E9"])", true}, {R"(["\u0063af\u00e9"])", "[]", true},
      {R"(["cafés"])", "[]", false},        {R"(["Café"])", "[]", false},
      {R"(["caf\u00e9s"])", "[]", false},   {R"(["café)", "[]", false},  // no list
      {R"({"café":1})", "[]", false},                                    // no list
      {R"(["a","café",3])", "[]", false},                                // not a list of strings
      {"[]", R"([ "café" ])", true},        {"[]", "[]", false},
  };
  testsupport::TempDir temp;
  VaultFixture vault(temp.path() / "app");
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    vault.insert({.uid = uid_of(static_cast<int>(i)),
                  .tags = std::string(cases[i].tags),
                  .user_tags = std::string(cases[i].user_tags)});
    if (cases[i].holds) expected.push_back(uid_of(static_cast<int>(i)));
  }
  vault.exec(
      "INSERT INTO vandus (uid, created_at, updated_at, promoted, byte_size, have_blob, tags) VALUES "
      "('blob', 1, 1, 0, 0, 0, CAST('[\"café\"]' AS BLOB))");
  auto db = open_vault_at(vault.db_path());
  ASSERT_TRUE(db) << db.error().display();
  auto holders = uids_holding_tag(*db, "café");
  ASSERT_TRUE(holders) << holders.error().display();
  EXPECT_EQ(*holders, expected);
}

// A batch that changes far more pages than SQLite's default cache holds
// keeps them all until its commit: writing any of them earlier would take
// the vault's exclusive lock (rollback journal) and lock the app's readers
// out for the rest of the batch.
TEST(BatchConnection, AnOpenBatchLeavesTheVaultReadableByOthers) {
  testsupport::TempDir temp;
  VaultFixture vault(temp.path() / "app");
  auto db = open_vault_at(vault.db_path());
  ASSERT_TRUE(db) << db.error().display();
  WriteBatches batches(*db, {.op = "import"});
  const std::string filler(4000, 'x');
  // About 8 MiB of item rows, one change: the batch stays open.
  Status written = batches.add([&]() -> Result<BatchChange> {
    auto insert = db->prepare(
        "INSERT INTO vandus (uid, created_at, updated_at, promoted, byte_size, have_blob, content) "
        "VALUES (?1, 1, 1, 0, 0, 0, ?2)");
    if (!insert) return std::move(insert).take_error();
    for (int i = 0; i < 2000; ++i) {
      insert->reset();
      if (Status bound = insert->bind_all({uid_of(i), filler}); !bound) return std::move(bound).take_error();
      if (Status run = insert->run(); !run) return std::move(run).take_error();
    }
    return BatchChange(AuditEntry{uid_of(0)});
  });
  ASSERT_TRUE(written) << written.error().display();
  ASSERT_TRUE(batches.is_open());
  int current = 0, highest = 0;
  ASSERT_EQ(sqlite3_db_status(db->handle(), SQLITE_DBSTATUS_CACHE_SPILL, &current, &highest, 0), SQLITE_OK);
  EXPECT_EQ(current, 0);

  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open_v2(vault.db_path().c_str(), &reader, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(reader, "SELECT count(*) FROM vandus", nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(reader);
  sqlite3_close(reader);
  ASSERT_TRUE(batches.commit());
}

}  // namespace
}  // namespace vandu
