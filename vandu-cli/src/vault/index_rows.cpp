#include "vault/index_rows.h"

#include <algorithm>

namespace vandu {
namespace {

// ?1: the last rowid read. Rows come in rowid order, so each uid's list
// stays ascending.
constexpr std::array<std::string_view, kIndexTableCount> kRowsAfter{
    "SELECT rowid, uid FROM vandus_fts WHERE rowid > ?1 ORDER BY rowid",
    "SELECT rowid, uid FROM vandus_tri WHERE rowid > ?1 ORDER BY rowid",
    "SELECT rowid, uid FROM vectors WHERE rowid > ?1 ORDER BY rowid",
};

}  // namespace

Result<IndexRows> IndexRows::locate(VaultDb& db, const std::vector<std::string>& uids) {
  IndexRows located;
  located.uids_.insert(uids.begin(), uids.end());
  for (IndexTable table : kIndexTables) {
    // A table that cannot be read this way is written by uid, as a single
    // change would; its failure, if any, comes from that write.
    Table& rows = located.tables_[static_cast<std::size_t>(table)];
    rows.by_rowid = true;
    if (!located.read_rows(db, table)) rows = Table{};
  }
  return located;
}

Status IndexRows::read_rows(VaultDb& db, IndexTable table) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  auto stmt = db.prepare(kRowsAfter[static_cast<std::size_t>(table)]);
  if (!stmt) return std::move(stmt).take_error();
  if (Status bound = stmt->bind(1, rows.last_rowid); !bound) return bound;
  for (;;) {
    auto row = stmt->step();
    if (!row) return std::move(row).take_error();
    if (!*row) return {};
    const int64_t rowid = stmt->column_int64(0);
    rows.last_rowid = std::max(rows.last_rowid, rowid);
    const std::string_view uid = stmt->column_view(1);
    if (!uids_.contains(uid)) continue;
    auto found = rows.rows.find(uid);
    if (found == rows.rows.end()) found = rows.rows.emplace(std::string(uid), std::vector<int64_t>{}).first;
    found->second.push_back(rowid);
  }
}

Status IndexRows::catch_up(VaultDb& db) {
  for (IndexTable table : kIndexTables) {
    if (!by_rowid(table)) continue;
    if (Status read = read_rows(db, table); !read) return read;
  }
  return {};
}

std::span<const int64_t> IndexRows::rowids(IndexTable table, std::string_view uid) const {
  const Table& rows = tables_[static_cast<std::size_t>(table)];
  const auto found = rows.rows.find(uid);
  if (found == rows.rows.end()) return {};
  return found->second;
}

void IndexRows::forget(IndexTable table, std::string_view uid) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  if (const auto found = rows.rows.find(uid); found != rows.rows.end()) rows.rows.erase(found);
}

}  // namespace vandu
