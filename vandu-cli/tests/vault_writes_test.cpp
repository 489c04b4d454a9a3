// Saving and deleting items: the rows each operation leaves in every table,
// the sync queue, rollback on a failing statement, and that a save never
// destroys a list column it could not read.
#include "vault/vault_writes.h"

#include <gtest/gtest.h>

#include "temp_dir.h"
#include "vault/vault_open.h"
#include "vault/vault_reads.h"
#include "vault_fixture.h"

namespace vandu {
namespace {

using testing::FixtureRow;
using testing::FixtureSchema;
using testing::VaultFixture;

// The single uid every test saves under; column() reads only this uid's row.
constexpr const char* kUid = "01900000-0000-7000-8000-000000000001";

Vandu text_item(std::string content = "abc") {
  Vandu item;
  item.uid = kUid;
  item.created_at = 100;
  item.updated_at = 200;
  item.source = "api";
  item.byte_size = static_cast<int64_t>(content.size());
  item.preview = content;
  // Content is moved last because byte_size and preview read it first. Moved any earlier, they
  // would see a moved-from string.
  item.content = std::move(content);
  return item;
}

class SaveTest : public ::testing::Test {
 protected:
  // temp_ is declared before fixture_, so it is constructed first and temp_.path() is valid here.
  // Each test gets a fresh database under temp_/app.
  explicit SaveTest(FixtureSchema schema = {}) : fixture_(temp_.path() / "app", schema) {}
  // Turns a failed open into an exception carrying the error text, so a test stops instead of
  // running on a vault that never opened.
  VaultDb open() {
    auto db = open_vault_at(fixture_.db_path());
    if (!db) throw std::runtime_error(db.error().display());
    return std::move(db).value();
  }
  // Returns one column of kUid's row as text, where SQL NULL reads as "NULL". at(0) throws when
  // the row is absent.
  std::string column(const std::string& name) {
    return fixture_.rows("SELECT " + name + " FROM vandus WHERE uid = '" + kUid + "'").at(0).at(0);
  }
  testsupport::TempDir temp_;
  VaultFixture fixture_;
};

TEST_F(SaveTest, NewItemGetsARowInEveryTableAndClearsItsPushRejection) {
  // Both rejection kinds are recorded, but after the save only "delete" should remain: a save
  // clears the push rejection alone.
  fixture_.reject(kUid, "push");
  fixture_.reject(kUid, "delete");
  auto db = open();
  ASSERT_TRUE(save_item(db, text_item(), false).ok());
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "pending_ops"})
    EXPECT_EQ(fixture_.count(table), 1) << table;
  // queued_at is the item's updated_at (200), not the time of the call.
  EXPECT_EQ(fixture_.rows("SELECT uid, op, queued_at FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUid, "push", "200"}}));
  EXPECT_EQ(fixture_.rows("SELECT op FROM sync_rejections"),
            (std::vector<std::vector<std::string>>{{"delete"}}));
  // The same value SampledHash asserts for "abc".
  EXPECT_EQ(column("content_hash"), "185727");
  // No attachments are stored as NULL, while no tags are stored as "[]".
  EXPECT_EQ(column("attachments"), "NULL");
  EXPECT_EQ(column("tags"), "[]");
  EXPECT_EQ(column("have_blob"), "0");
}

TEST_F(SaveTest, ContentHashIsNullWithoutContentAndZeroForEmptyContent) {
  auto db = open();
  Vandu item = text_item("");
  ASSERT_TRUE(save_item(db, item, false).ok());
  // Empty content hashes to 0. An absent content, after reset() below, stores NULL instead, so the
  // two cases stay distinguishable.
  EXPECT_EQ(column("content_hash"), "0");
  item.content.reset();
  ASSERT_TRUE(save_item(db, item, false).ok());
  EXPECT_EQ(column("content_hash"), "NULL");
}

TEST(SampledHash, SamplesEvenlySpacedBytesOfLongContent) {
  EXPECT_EQ(sampled_hash(""), 0);
  EXPECT_EQ(sampled_hash("abc"), 185727);
  // 200 bytes: step 3, so only the bytes at multiples of 3 count.
  std::string content(200, 'x');
  const int64_t base = sampled_hash(content);
  // Byte 1 is not a multiple of 3, so the hash is unchanged; changing byte 3 below does change it.
  content[1] = 'y';
  EXPECT_EQ(sampled_hash(content), base);
  content[3] = 'y';
  EXPECT_NE(sampled_hash(content), base);
  // The result keeps 31 bits.
  EXPECT_LT(sampled_hash(std::string(100000, '\xff')), int64_t{1} << 31);
}

TEST_F(SaveTest, UpdateKeepsHaveBlobAndClearsRich) {
  fixture_.insert({.uid = kUid, .have_blob = int64_t{1}, .rich = std::string("<b>old</b>")});
  auto db = open();
  // An update with false keeps the stored have_blob of 1 and sets rich to NULL. The index tables
  // are replaced, not duplicated, so each still holds one row.
  ASSERT_TRUE(save_item(db, text_item(), false).ok());
  EXPECT_EQ(column("have_blob"), "1");
  EXPECT_EQ(column("rich"), "NULL");
  EXPECT_EQ(column("content"), "abc");
  EXPECT_EQ(fixture_.count("vandus_fts"), 1);
  EXPECT_EQ(fixture_.count("vandus_tri"), 1);
}

// With no rich column in the schema, a save that clears rich must still succeed.
TEST(SaveWithoutRich, RunsWithoutTheRichColumn) {
  testsupport::TempDir temp;
  VaultFixture fixture(temp.path() / "app", FixtureSchema{.rich = false});
  fixture.insert({.uid = kUid});
  auto db = open_vault_at(fixture.db_path());
  ASSERT_TRUE(db.ok());
  ASSERT_TRUE(save_item(*db, text_item(), false).ok());
  EXPECT_EQ(fixture.text("SELECT content FROM vandus"), "abc");
}

TEST_F(SaveTest, IndexTextsJoinTheFieldsInOrder) {
  Vandu item = text_item("a");
  item.preview = "b";
  item.filename = "c";
  item.note = "d";
  item.attachments = {Attachment{"id1", "e.txt", std::nullopt, 1}};
  item.tags = {"x"};
  item.user_tags = {"y"};
  auto db = open();
  ASSERT_TRUE(save_item(db, item, true).ok());
  // The body joins content, preview, filename, note and attachment names with single spaces; tags
  // joins tags then user_tags. The trigram body is both together.
  EXPECT_EQ(fixture_.rows("SELECT body, tags FROM vandus_fts"),
            (std::vector<std::vector<std::string>>{{"a b c d e.txt", "x y"}}));
  EXPECT_EQ(fixture_.text("SELECT body FROM vandus_tri"), "a b c d e.txt x y");
  // The attachment's nullopt field is left out of the stored JSON.
  EXPECT_EQ(column("attachments"), R"([{"id":"id1","name":"e.txt","size":1}])");
  // An empty item gives " ": an empty body and empty tags joined by one space.
  EXPECT_EQ(index_texts(Vandu{}).second_body, " ");
}

TEST_F(SaveTest, SavingTwiceLeavesOneQueuedPushWithTheLaterTime) {
  auto db = open();
  Vandu item = text_item();
  ASSERT_TRUE(save_item(db, item, false).ok());
  item.updated_at = 300;
  ASSERT_TRUE(save_item(db, item, false).ok());
  // The second save replaces the queued push rather than adding one, and moves queued_at from 200
  // to 300.
  EXPECT_EQ(fixture_.rows("SELECT op, queued_at FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{"push", "300"}}));
  EXPECT_EQ(fixture_.count("vandus_fts"), 1);
}

TEST(SaveRollback, AMissingSecondIndexLeavesEveryTableAsBefore) {
  testsupport::TempDir temp;
  // With no vandus_tri table, the save fails only after its earlier writes to vandus and
  // vandus_fts.
  VaultFixture fixture(temp.path() / "app", FixtureSchema{.tri = false});
  fixture.insert({.uid = kUid, .content = std::string("old")});
  fixture.queue(kUid, "push", 5);
  auto db = open_vault_at(fixture.db_path());
  ASSERT_TRUE(db.ok());
  const Status saved = save_item(*db, text_item("new"), false);
  ASSERT_FALSE(saved.ok());
  EXPECT_NE(saved.error().display().find("vandus_tri"), std::string::npos) << saved.error().display();
  // The old content, FTS body and queued_at of 5 all survive, so every earlier write of the failed
  // save is undone.
  EXPECT_EQ(fixture.text("SELECT content FROM vandus"), "old");
  EXPECT_EQ(fixture.text("SELECT body FROM vandus_fts"), "old");
  EXPECT_EQ(fixture.integer("SELECT queued_at FROM pending_ops"), 5);
  // A new item leaves nothing at all.
  Vandu other = text_item();
  other.uid = "01900000-0000-7000-8000-000000000002";
  // With new_uid set, the failed insert leaves each table at its one earlier row.
  ASSERT_FALSE(save_item(*db, other, false, {.new_uid = true}).ok());
  EXPECT_EQ(fixture.count("vandus"), 1);
  EXPECT_EQ(fixture.count("vandus_fts"), 1);
  EXPECT_EQ(fixture.count("pending_ops"), 1);
}

TEST_F(SaveTest, KeptListColumnsThatCannotBeReadAreWrittenBackAsStored) {
  const std::string bad_tags = R"(["a", 1])";
  const std::string bad_manifest = R"([{"name":"no id"}])";
  fixture_.insert(
      {.uid = kUid, .tags = std::string("not json"), .user_tags = bad_tags, .attachments = bad_manifest});
  auto db = open();
  auto read = get_item(db, kUid);
  ASSERT_TRUE(read.ok() && read->has_value());
  Vandu item = **read;
  // get_item reads each unreadable list as empty. Saving those empties would destroy the stored
  // text, which kListAll prevents.
  ASSERT_TRUE(item.user_tags.empty() && item.attachments.empty());
  item.title = "changed";
  ASSERT_TRUE(save_item(db, item, item.have_blob, {.keep_stored = kListAll}).ok());
  EXPECT_EQ(column("tags"), "not json");
  EXPECT_EQ(column("user_tags"), bad_tags);
  EXPECT_EQ(column("attachments"), bad_manifest);
  EXPECT_EQ(column("title"), "changed");
  // A column the change replaces gets the new list.
  item.user_tags = {"fresh"};
  // user_tags is no longer kept, so it takes the new list, while tags still keeps its unreadable
  // stored text.
  ASSERT_TRUE(save_item(db, item, item.have_blob, {.keep_stored = kListTags | kListAttachments}).ok());
  EXPECT_EQ(column("user_tags"), R"(["fresh"])");
  EXPECT_EQ(column("tags"), "not json");
}

TEST_F(SaveTest, ReadableKeptColumnsAreWrittenFromTheRecord) {
  fixture_.insert({.uid = kUid, .tags = std::string(R"([ "m" ])"), .user_tags = std::string("[]")});
  auto db = open();
  auto read = get_item(db, kUid);
  ASSERT_TRUE(read.ok() && read->has_value());
  ASSERT_TRUE(save_item(db, **read, false, {.keep_stored = kListAll}).ok());
  // A readable kept column is rewritten from the record, so [ "m" ] comes back normalised as
  // ["m"].
  EXPECT_EQ(column("tags"), R"(["m"])");
  EXPECT_EQ(column("user_tags"), "[]");
  EXPECT_EQ(column("attachments"), "NULL");
}

TEST_F(SaveTest, DeletingAQueuedItemLeavesOnlyItsTombstone) {
  fixture_.insert({.uid = kUid, .content = std::string("x")});
  fixture_.queue(kUid, "push", 5);
  fixture_.reject(kUid, "push");
  fixture_.reject(kUid, "delete");
  // A vectors row is added so the test can show that deletion reaches that table too.
  fixture_.exec(std::string("INSERT INTO vectors (uid, model, dim) VALUES ('") + kUid + "', 'm', 1)");
  auto db = open();
  // 77 becomes the queued_at of a delete op that replaces the push queued at 5.
  ASSERT_TRUE(delete_item(db, kUid, 77).ok());
  EXPECT_EQ(fixture_.rows("SELECT uid, op, queued_at FROM pending_ops"),
            (std::vector<std::vector<std::string>>{{kUid, "delete", "77"}}));
  for (const char* table : {"vandus", "vandus_fts", "vandus_tri", "vectors", "sync_rejections"})
    EXPECT_EQ(fixture_.count(table), 0) << table;
  // An unknown uid still queues its deletion.
  ASSERT_TRUE(delete_item(db, "nobody", 78).ok());
  EXPECT_EQ(fixture_.count("pending_ops"), 2);
}

}  // namespace
}  // namespace vandu
