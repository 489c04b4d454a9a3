/*
 * Collects the index rewrites, queued pushes and removals of a batch, then writes them with as few
 * statements as it can. change_lists writes the item row at once and keeps its full-text and
 * trigram texts together with a push entry; remove keeps only a uid and a queue time. flush writes
 * changes first, then removals, and empties the collection whether or not a statement failed.
 * Where rows_ knows rowids for a table, index rows are written in ascending rowid order and then
 * forgotten in rows_; otherwise rows are deleted and inserted by uid. Lists of uids and queue
 * pairs reach SQL as JSON arrays read through json_each.
 */
#include "vault/batch_writes.h"

#include <algorithm>
#include <string_view>

#include "util/json_text.h"

namespace vandu {
namespace {

struct IndexStatements {
  std::string_view rewrite_row;    // ?1: rowid, ?2: uid, ?3...: the texts
  std::string_view delete_row;     // ?1: rowid, ?2: uid
  std::string_view insert_row;     // ?1: uid, ?2...: the texts
  std::string_view delete_rowids;  // ?1: JSON array of rowids, ?2: JSON array of their uids
  std::string_view delete_uids;    // ?1: JSON array of uids
};

// Indexed by IndexTable. The vectors entry has only the two deletion statements; its rewrite and
// insert texts are empty because rewrite_index runs only for Fts and Tri.
constexpr std::array<IndexStatements, kIndexTableCount> kIndexStatements{{
    {"UPDATE vandus_fts SET body = ?3, tags = ?4 WHERE rowid = ?1 AND uid = ?2",
     "DELETE FROM vandus_fts WHERE rowid = ?1 AND uid = ?2",
     "INSERT INTO vandus_fts (uid, body, tags) VALUES (?1,?2,?3)",
     "DELETE FROM vandus_fts WHERE rowid IN (SELECT value FROM json_each(?1))\n"
     "  AND uid IN (SELECT value FROM json_each(?2))",
     "DELETE FROM vandus_fts WHERE uid IN (SELECT value FROM json_each(?1))"},
    {"UPDATE vandus_tri SET body = ?3 WHERE rowid = ?1 AND uid = ?2",
     "DELETE FROM vandus_tri WHERE rowid = ?1 AND uid = ?2",
     "INSERT INTO vandus_tri (uid, body) VALUES (?1,?2)",
     "DELETE FROM vandus_tri WHERE rowid IN (SELECT value FROM json_each(?1))\n"
     "  AND uid IN (SELECT value FROM json_each(?2))",
     "DELETE FROM vandus_tri WHERE uid IN (SELECT value FROM json_each(?1))"},
    {"", "", "",
     "DELETE FROM vectors WHERE rowid IN (SELECT value FROM json_each(?1))\n"
     "  AND uid IN (SELECT value FROM json_each(?2))",
     "DELETE FROM vectors WHERE uid IN (SELECT value FROM json_each(?1))"},
}};

const IndexStatements& statements(IndexTable table) {
  return kIndexStatements[static_cast<std::size_t>(table)];
}

// ?1: JSON array of [uid, queued_at] pairs; ?2: the op.
constexpr std::string_view kQueueOps =
    "INSERT INTO pending_ops (uid, op, queued_at)\n"
    "  SELECT value ->> 0, ?2, value ->> 1 FROM json_each(?1) WHERE true\n"
    "  ON CONFLICT(uid, op) DO UPDATE SET queued_at = excluded.queued_at";
// ?1: JSON array of uids.
constexpr std::string_view kClearPushRejections =
    "DELETE FROM sync_rejections WHERE op = 'push' AND uid IN (SELECT value FROM json_each(?1))";
// A removal clears both push and delete rejections, whereas a change clears only push rejections.
constexpr std::string_view kClearRemovalRejections =
    "DELETE FROM sync_rejections WHERE op IN ('push', 'delete') AND uid IN (SELECT value FROM json_each(?1))";
// Runs before the delete is queued, so a removed uid is left with only its delete op. This covers
// a uid changed earlier in the same batch, because changes are flushed first.
constexpr std::string_view kWithdrawPushes =
    "DELETE FROM pending_ops WHERE op = 'push' AND uid IN (SELECT value FROM json_each(?1))";
constexpr std::string_view kDeleteItemRows =
    "DELETE FROM vandus WHERE uid IN (SELECT value FROM json_each(?1))";

constexpr std::string_view kOpPush = "push";
constexpr std::string_view kOpDelete = "delete";

// Prepares the statement, binds the values in order from ?1, and runs it once.
Status run_statement(VaultDb& db, std::string_view sql, const std::vector<SqlValue>& values) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all(values); !bound) return bound;
  return stmt->run();
}

// The JSON text of a list of uids (or pairs) bound to a json_each marker.
// Text that is no UTF-8 cannot be written as JSON; no such uid can have
// been read as an item.
Error not_utf8() { return Error("a uid of the batch is not valid UTF-8"); }

Result<std::string> json_text(const std::vector<std::string>& uids) {
  std::string text;
  if (!append_json_string_array(text, uids)) return not_utf8();
  return text;
}

// Numbers need no escaping, so this overload cannot fail: {3, 12} gives "[3,12]".
std::string json_text(const std::vector<int64_t>& numbers) {
  std::string text = "[";
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) text += ',';
    text += std::to_string(numbers[i]);
  }
  return text + "]";
}

template <class Queued>
Result<std::string> queued_json(const std::vector<Queued>& queued) {
  // Two entries give [["u1",5],["u2",9]], which kQueueOps reads as value ->> 0 and value ->> 1.
  std::string pairs = "[";
  for (const Queued& entry : queued) {
    if (pairs.size() > 1) pairs += ',';
    pairs += '[';
    if (!append_json_string(pairs, entry.uid)) return not_utf8();
    pairs += ',' + std::to_string(entry.queued_at) + ']';
  }
  return pairs + "]";
}

template <class Queued>
Result<std::string> uids_json(const std::vector<Queued>& queued) {
  std::vector<std::string> uids;
  uids.reserve(queued.size());
  for (const Queued& entry : queued) uids.push_back(entry.uid);
  return json_text(uids);
}

}  // namespace

Status BatchWrites::change_lists(VaultDb& db, const Vandu& item, ListColumns changed) {
  if (Status row = write_item_lists(db, item, changed); !row) return row;
  IndexTexts texts = index_texts(item);
  // The full-text table takes body and tags, and the trigram table takes second_body, in the
  // column order of their statements. Each call adds one entry to both lists and to pushes_, so
  // the three stay the same length.
  rewrites_[0].push_back(Rewrite{item.uid, {std::move(texts.body), std::move(texts.tags)}});
  rewrites_[1].push_back(Rewrite{item.uid, {std::move(texts.second_body)}});
  pushes_.push_back(Queued{item.uid, item.updated_at});
  return {};
}

void BatchWrites::remove(const std::string& uid, int64_t queued_at) {
  removals_.push_back(Queued{uid, queued_at});
}

void BatchWrites::discard() {
  for (auto& table : rewrites_) table.clear();
  pushes_.clear();
  removals_.clear();
}

Status BatchWrites::flush(VaultDb& db) {
  Status written = flush_changes(db);
  // Removals run only if the changes were written; discard runs either way, so a failed flush
  // keeps nothing for a retry.
  if (written) written = flush_removals(db);
  discard();
  return written;
}

Status BatchWrites::flush_changes(VaultDb& db) {
  // Only change_lists fills pushes_ and rewrites_, and it fills them together, so an empty pushes_
  // means no rewrites either.
  if (pushes_.empty()) return {};
  // rewrites_ is moved out here; discard clears the moved-from vectors afterwards.
  if (Status s = rewrite_index(db, IndexTable::Fts, std::move(rewrites_[0])); !s) return s;
  if (Status s = rewrite_index(db, IndexTable::Tri, std::move(rewrites_[1])); !s) return s;
  auto pairs = queued_json(pushes_);
  if (!pairs) return std::move(pairs).take_error();
  // Upsert on (uid, op): a uid already queued for push gets the newer queued_at instead of a
  // second row.
  if (Status s = run_statement(db, kQueueOps, {std::move(*pairs), std::string(kOpPush)}); !s) return s;
  auto uids = uids_json(pushes_);
  if (!uids) return std::move(uids).take_error();
  return run_statement(db, kClearPushRejections, {std::move(*uids)});
}

Status BatchWrites::flush_removals(VaultDb& db) {
  if (removals_.empty()) return {};
  auto uids = uids_json(removals_);
  if (!uids) return std::move(uids).take_error();
  auto pairs = queued_json(removals_);
  if (!pairs) return std::move(pairs).take_error();
  if (Status s = run_statement(db, kWithdrawPushes, {*uids}); !s) return s;
  if (Status s = run_statement(db, kClearRemovalRejections, {*uids}); !s) return s;
  if (Status s = run_statement(db, kQueueOps, {std::move(*pairs), std::string(kOpDelete)}); !s) return s;
  if (Status s = run_statement(db, kDeleteItemRows, {*uids}); !s) return s;
  std::vector<std::string> removed;
  for (const Queued& entry : removals_) removed.push_back(entry.uid);
  for (IndexTable table : kIndexTables)
    if (Status s = delete_index_rows(db, table, removed); !s) return s;
  return {};
}

Status BatchWrites::delete_index_rows(VaultDb& db, IndexTable table, const std::vector<std::string>& uids) {
  // Without rowids for this table, the rows of all these uids go in one statement by uid.
  if (!rows_.by_rowid(table)) {
    auto listed = json_text(uids);
    if (!listed) return std::move(listed).take_error();
    return run_statement(db, statements(table).delete_uids, {std::move(*listed)});
  }
  std::vector<std::string> owners;
  std::vector<int64_t> sorted;
  for (const std::string& uid : uids) {
    const auto located = rows_.rowids(table, uid);
    // A uid with no located rows is left out of owners as well.
    if (located.empty()) continue;
    sorted.insert(sorted.end(), located.begin(), located.end());
    owners.push_back(uid);
  }
  if (sorted.empty()) return {};
  // SQLite visits the rowids of the IN list in ascending order; they are
  // given that way too.
  std::sort(sorted.begin(), sorted.end());
  auto owner_text = json_text(owners);
  if (!owner_text) return std::move(owner_text).take_error();
  // Both lists must match, so a rowid whose row now holds another uid is not deleted.
  if (Status s =
          run_statement(db, statements(table).delete_rowids, {json_text(sorted), std::move(*owner_text)});
      !s)
    return s;
  // Every uid is forgotten, located or not, so rows_ no longer offers rowids that have just been
  // deleted.
  for (const std::string& uid : uids) rows_.forget(table, uid);
  return {};
}

Status BatchWrites::rewrite_index(VaultDb& db, IndexTable table, std::vector<Rewrite> rewrites) {
  const IndexStatements& sql = statements(table);
  std::vector<const Rewrite*> inserts;
  // Without rowids, every row of these uids is deleted in one statement and each item is then
  // inserted anew.
  if (!rows_.by_rowid(table)) {
    std::vector<std::string> uids;
    for (const Rewrite& rewrite : rewrites) uids.push_back(rewrite.uid);
    auto listed = json_text(uids);
    if (!listed) return std::move(listed).take_error();
    if (Status s = run_statement(db, sql.delete_uids, {std::move(*listed)}); !s) return s;
    for (const Rewrite& rewrite : rewrites) inserts.push_back(&rewrite);
  } else {
    // The item's first row is rewritten where it lies (a row kept in place
    // costs the index a fraction of a deleted and appended one, and the
    // rowids stay as the app made them); any further row of it is deleted.
    struct RowWrite {
      int64_t rowid;
      const Rewrite* rewrite;
      bool keep;
    };
    std::vector<RowWrite> writes;
    for (const Rewrite& rewrite : rewrites) {
      const auto located = rows_.rowids(table, rewrite.uid);
      if (located.empty()) inserts.push_back(&rewrite);
      // Only the first rowid located for an item (index 0) is kept and rewritten; the others get
      // the delete statement. E.g. rowids {40, 7} for one uid keep 40 and delete 7, and after the
      // sort 7 is written first.
      for (std::size_t i = 0; i < located.size(); ++i) writes.push_back({located[i], &rewrite, i == 0});
    }
    // Sorting the rewrites and deletes together keeps rowids ascending across both statements.
    std::sort(writes.begin(), writes.end(),
              [](const RowWrite& a, const RowWrite& b) { return a.rowid < b.rowid; });
    // Each statement is leased once for the whole batch and bound without
    // copies: the texts outlive every run of it.
    auto rewrite_row = db.prepare(sql.rewrite_row);
    if (!rewrite_row) return std::move(rewrite_row).take_error();
    auto delete_row = db.prepare(sql.delete_row);
    if (!delete_row) return std::move(delete_row).take_error();
    for (const RowWrite& write : writes) {
      Statement& stmt = write.keep ? *rewrite_row : *delete_row;
      // Resetting before each run lets the prepared statement be stepped again with new bindings.
      stmt.reset();
      Status bound = stmt.bind(1, write.rowid);
      if (bound) bound = stmt.bind_text_view(2, write.rewrite->uid);
      // The texts bind from ?3, after rowid and uid, to match rewrite_row; delete_row takes only
      // the first two parameters.
      for (std::size_t i = 0; bound && write.keep && i < write.rewrite->texts.size(); ++i)
        bound = stmt.bind_text_view(static_cast<int>(i + 3), write.rewrite->texts[i]);
      if (bound) bound = stmt.run();
      if (!bound) return bound;
      // No change: the row at that rowid is gone or holds another item.
      if (write.keep && sqlite3_changes64(db.handle()) == 0) inserts.push_back(write.rewrite);
    }
    // Forgotten only after all the writes, so later lookups in rows_ never return these rowids.
    for (const Rewrite& rewrite : rewrites) rows_.forget(table, rewrite.uid);
  }
  // New rows take rowids above every row there, so they ascend too.
  if (inserts.empty()) return {};
  auto insert_row = db.prepare(sql.insert_row);
  if (!insert_row) return std::move(insert_row).take_error();
  // Inserts run in the order collected: uids with no located rows first, in batch order, then
  // rewrites that changed nothing, in rowid order.
  for (const Rewrite* rewrite : inserts) {
    insert_row->reset();
    Status bound = insert_row->bind_text_view(1, rewrite->uid);
    // The texts bind from ?2, after the uid, to match insert_row.
    for (std::size_t i = 0; bound && i < rewrite->texts.size(); ++i)
      bound = insert_row->bind_text_view(static_cast<int>(i + 2), rewrite->texts[i]);
    if (bound) bound = insert_row->run();
    if (!bound) return bound;
  }
  return {};
}

}  // namespace vandu
