#include "vault/index_rows.h"

#include <string_view>

namespace vandu {
namespace {

struct TableStatements {
  std::string_view rows_after;   // ?1: the last rowid read
  std::string_view delete_row;   // ?1: rowid, ?2: uid
  std::string_view delete_uid;   // ?1: uid
  std::string_view rewrite_row;  // ?1: rowid, ?2: uid, ?3...: the texts
};

constexpr std::array<TableStatements, kIndexTableCount> kStatements{{
    {"SELECT rowid, uid FROM vandus_fts WHERE rowid > ?1",
     "DELETE FROM vandus_fts WHERE rowid = ?1 AND uid = ?2", "DELETE FROM vandus_fts WHERE uid = ?1",
     "UPDATE vandus_fts SET body = ?3, tags = ?4 WHERE rowid = ?1 AND uid = ?2"},
    {"SELECT rowid, uid FROM vandus_tri WHERE rowid > ?1",
     "DELETE FROM vandus_tri WHERE rowid = ?1 AND uid = ?2", "DELETE FROM vandus_tri WHERE uid = ?1",
     "UPDATE vandus_tri SET body = ?3 WHERE rowid = ?1 AND uid = ?2"},
    {"SELECT rowid, uid FROM vectors WHERE rowid > ?1", "DELETE FROM vectors WHERE rowid = ?1 AND uid = ?2",
     "DELETE FROM vectors WHERE uid = ?1", ""},
}};

const TableStatements& statements(IndexTable table) { return kStatements[static_cast<std::size_t>(table)]; }

constexpr std::array<IndexTable, kIndexTableCount> kTables{IndexTable::Fts, IndexTable::Tri,
                                                           IndexTable::Vectors};

}  // namespace

Result<IndexRows> IndexRows::locate(VaultDb& db, const std::vector<std::string>& uids) {
  IndexRows located;
  located.uids_.insert(uids.begin(), uids.end());
  for (IndexTable table : kTables) {
    // A table that cannot be read this way is deleted from by uid, as a
    // single change would; its failure, if any, comes from that delete.
    located.tables_[static_cast<std::size_t>(table)].by_rowid = true;
    if (!located.read_rows(db, table)) located.tables_[static_cast<std::size_t>(table)] = Table{};
  }
  return located;
}

Status IndexRows::read_rows(VaultDb& db, IndexTable table) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  auto stmt = db.prepare(statements(table).rows_after);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, rows.last_rowid); !bound) return bound;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return {};
    const int64_t rowid = stmt->column_int64(0);
    if (rowid > rows.last_rowid) rows.last_rowid = rowid;
    const std::string_view uid = stmt->column_view(1);
    if (uids_.contains(uid)) rows.rows[std::string(uid)].push_back(rowid);
  }
}

Status IndexRows::catch_up(VaultDb& db) {
  for (IndexTable table : kTables) {
    if (!tables_[static_cast<std::size_t>(table)].by_rowid) continue;
    if (Status read = read_rows(db, table); !read) return read;
  }
  return {};
}

Status IndexRows::delete_row(VaultDb& db, IndexTable table, int64_t rowid, const std::string& uid) {
  auto stmt = db.prepare(statements(table).delete_row);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind_all({rowid, uid}); !bound) return bound;
  return stmt->run();
}

Result<bool> IndexRows::rewrite_in_place(VaultDb& db, IndexTable table, const std::string& uid,
                                         const std::vector<SqlValue>& texts) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  if (!rows.by_rowid) {
    if (Status deleted = delete_rows(db, table, uid); !deleted) return std::move(deleted).take_error();
    return false;
  }
  const auto found = rows.rows.find(uid);
  if (found == rows.rows.end()) return false;
  bool rewritten = false;
  for (const int64_t rowid : found->second) {
    if (rewritten) {
      if (Status deleted = delete_row(db, table, rowid, uid); !deleted)
        return std::move(deleted).take_error();
      continue;
    }
    auto stmt = db.prepare(statements(table).rewrite_row);
    if (!stmt) return std::move(stmt).take_error();
    std::vector<SqlValue> values{rowid, uid};
    values.insert(values.end(), texts.begin(), texts.end());
    if (Status bound = stmt->bind_all(values); !bound) return std::move(bound).take_error();
    if (Status run = stmt->run(); !run) return std::move(run).take_error();
    // No change: the row at that rowid is gone or holds another item.
    rewritten = sqlite3_changes64(db.handle()) > 0;
  }
  rows.rows.erase(found);
  return rewritten;
}

Status IndexRows::delete_rows(VaultDb& db, IndexTable table, const std::string& uid) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  if (!rows.by_rowid) {
    auto stmt = db.prepare(statements(table).delete_uid);
    if (!stmt) return std::move(stmt).take_error();
    if (Status bound = stmt->bind(1, uid); !bound) return bound;
    return stmt->run();
  }
  const auto found = rows.rows.find(uid);
  if (found == rows.rows.end()) return {};
  for (const int64_t rowid : found->second)
    if (Status deleted = delete_row(db, table, rowid, uid); !deleted) return deleted;
  rows.rows.erase(found);
  return {};
}

}  // namespace vandu
