#include "vault/batch_writes.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>

namespace vandu {
namespace {

struct IndexStatements {
  std::string_view rewrite_row;    // ?1: rowid, ?2: uid, ?3...: the texts
  std::string_view delete_row;     // ?1: rowid, ?2: uid
  std::string_view insert_row;     // ?1: uid, ?2...: the texts
  std::string_view delete_rowids;  // ?1: JSON array of rowids, ?2: JSON array of their uids
  std::string_view delete_uids;    // ?1: JSON array of uids
};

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
constexpr std::string_view kClearRemovalRejections =
    "DELETE FROM sync_rejections WHERE op IN ('push', 'delete') AND uid IN (SELECT value FROM json_each(?1))";
constexpr std::string_view kWithdrawPushes =
    "DELETE FROM pending_ops WHERE op = 'push' AND uid IN (SELECT value FROM json_each(?1))";
constexpr std::string_view kDeleteItemRows =
    "DELETE FROM vandus WHERE uid IN (SELECT value FROM json_each(?1))";

constexpr std::string_view kOpPush = "push";
constexpr std::string_view kOpDelete = "delete";

Status run_statement(VaultDb& db, std::string_view sql, const std::vector<SqlValue>& values) {
  auto stmt = db.prepare(sql);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all(values); !bound) return bound;
  return stmt->run();
}

// The JSON text of a list of uids (or pairs) bound to a json_each marker.
// Text that is no UTF-8 cannot be written as JSON; no such uid can have
// been read as an item.
Result<std::string> json_text(const nlohmann::json& value) {
  try {
    return value.dump();
  } catch (const nlohmann::json::exception&) {
    return Error("a uid of the batch is not valid UTF-8");
  }
}

template <class Queued>
Result<std::string> queued_json(const std::vector<Queued>& queued) {
  nlohmann::json pairs = nlohmann::json::array();
  for (const Queued& entry : queued) pairs.push_back({entry.uid, entry.queued_at});
  return json_text(pairs);
}

template <class Queued>
Result<std::string> uids_json(const std::vector<Queued>& queued) {
  nlohmann::json uids = nlohmann::json::array();
  for (const Queued& entry : queued) uids.push_back(entry.uid);
  return json_text(uids);
}

}  // namespace

Status BatchWrites::change_lists(VaultDb& db, const Vandu& item, ListColumns changed) {
  if (Status row = write_item_lists(db, item, changed); !row) return row;
  IndexTexts texts = index_texts(item);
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
  if (written) written = flush_removals(db);
  discard();
  return written;
}

Status BatchWrites::flush_changes(VaultDb& db) {
  if (pushes_.empty()) return {};
  if (Status s = rewrite_index(db, IndexTable::Fts, std::move(rewrites_[0])); !s) return s;
  if (Status s = rewrite_index(db, IndexTable::Tri, std::move(rewrites_[1])); !s) return s;
  auto pairs = queued_json(pushes_);
  if (!pairs) return std::move(pairs).take_error();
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
  if (!rows_.by_rowid(table)) {
    auto listed = json_text(uids);
    if (!listed) return std::move(listed).take_error();
    return run_statement(db, statements(table).delete_uids, {std::move(*listed)});
  }
  nlohmann::json rowids = nlohmann::json::array();
  nlohmann::json owners = nlohmann::json::array();
  std::vector<int64_t> sorted;
  for (const std::string& uid : uids) {
    const auto located = rows_.rowids(table, uid);
    if (located.empty()) continue;
    sorted.insert(sorted.end(), located.begin(), located.end());
    owners.push_back(uid);
  }
  if (sorted.empty()) return {};
  // SQLite visits the rowids of the IN list in ascending order; they are
  // given that way too.
  std::sort(sorted.begin(), sorted.end());
  for (const int64_t rowid : sorted) rowids.push_back(rowid);
  auto owner_text = json_text(owners);
  if (!owner_text) return std::move(owner_text).take_error();
  if (Status s = run_statement(db, statements(table).delete_rowids, {rowids.dump(), std::move(*owner_text)});
      !s)
    return s;
  for (const std::string& uid : uids) rows_.forget(table, uid);
  return {};
}

Status BatchWrites::rewrite_index(VaultDb& db, IndexTable table, std::vector<Rewrite> rewrites) {
  const IndexStatements& sql = statements(table);
  std::vector<const Rewrite*> inserts;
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
      for (std::size_t i = 0; i < located.size(); ++i) writes.push_back({located[i], &rewrite, i == 0});
    }
    std::sort(writes.begin(), writes.end(),
              [](const RowWrite& a, const RowWrite& b) { return a.rowid < b.rowid; });
    for (const RowWrite& write : writes) {
      std::vector<SqlValue> values{write.rowid, write.rewrite->uid};
      if (!write.keep) {
        if (Status s = run_statement(db, sql.delete_row, values); !s) return s;
        continue;
      }
      values.insert(values.end(), write.rewrite->texts.begin(), write.rewrite->texts.end());
      if (Status s = run_statement(db, sql.rewrite_row, values); !s) return s;
      // No change: the row at that rowid is gone or holds another item.
      if (sqlite3_changes64(db.handle()) == 0) inserts.push_back(write.rewrite);
    }
    for (const Rewrite& rewrite : rewrites) rows_.forget(table, rewrite.uid);
  }
  // New rows take rowids above every row there, so they ascend too.
  for (const Rewrite* rewrite : inserts) {
    std::vector<SqlValue> values{rewrite->uid};
    values.insert(values.end(), rewrite->texts.begin(), rewrite->texts.end());
    if (Status s = run_statement(db, sql.insert_row, values); !s) return s;
  }
  return {};
}

}  // namespace vandu
