#include "vault/index_rows.h"

#include <algorithm>
#include <optional>

namespace vandu {
namespace {

// ?1: the last rowid read. Rows come in rowid order, so each uid's list
// stays ascending.
constexpr std::array<std::string_view, kIndexTableCount> kRowsAfter{
    "SELECT rowid, uid FROM vandus_fts WHERE rowid > ?1 ORDER BY rowid",
    "SELECT rowid, uid FROM vandus_tri WHERE rowid > ?1 ORDER BY rowid",
    "SELECT rowid, uid FROM vectors WHERE rowid > ?1 ORDER BY rowid",
};

// A full-text table that keeps its own copy of the texts (FTS5's default)
// holds them in a plain table, "{table}_content", whose rowid is the
// full-text rowid and whose columns c0, c1, ... are the declared columns in
// order. Reading the uid column there costs a fraction of reading it
// through the full-text table, which fetches every column of every row.
constexpr std::array<std::string_view, kIndexTableCount> kFullTextNames{"vandus_fts", "vandus_tri", ""};

// The statement that reads `table`'s rows from its content table, or none
// when the table has no such content table (contentless, external content,
// or no full-text table at all).
std::optional<std::string> content_rows_after(VaultDb& db, std::string_view table) {
  const auto column_names = [&](const std::string& name) -> std::optional<std::vector<std::string>> {
    auto stmt = db.prepare("SELECT name FROM pragma_table_info(?1) ORDER BY cid");
    if (!stmt || !stmt->bind(1, name)) return std::nullopt;
    std::vector<std::string> names;
    for (;;) {
      auto row = stmt->step();
      if (!row) return std::nullopt;
      if (!*row) return names;
      names.push_back(stmt->column_text(0));
    }
  };
  const auto declared = column_names(std::string(table));
  const auto stored = column_names(std::string(table) + "_content");
  if (!declared || !stored || stored->size() != declared->size() + 1 || (*stored)[0] != "id")
    return std::nullopt;
  std::optional<std::size_t> uid_column;
  for (std::size_t i = 0; i < declared->size(); ++i) {
    if ((*stored)[i + 1] != "c" + std::to_string(i)) return std::nullopt;
    if ((*declared)[i] == "uid") uid_column = i;
  }
  if (!uid_column) return std::nullopt;
  return "SELECT id, c" + std::to_string(*uid_column) + " FROM \"" + std::string(table) +
         "_content\" WHERE id > ?1 ORDER BY id";
}

}  // namespace

Result<IndexRows> IndexRows::locate(VaultDb& db, const std::vector<std::string>& uids,
                                    std::span<const IndexTable> tables) {
  IndexRows located;
  located.uids_.insert(uids.begin(), uids.end());
  for (IndexTable table : tables) {
    // A table that cannot be read this way is written by uid, as a single
    // change would; its failure, if any, comes from that write.
    Table& rows = located.tables_[static_cast<std::size_t>(table)];
    rows.by_rowid = true;
    const std::string_view full_text = kFullTextNames[static_cast<std::size_t>(table)];
    if (!full_text.empty()) rows.rows_after = content_rows_after(db, full_text);
    if (!located.read_rows(db, table)) rows = Table{};
  }
  return located;
}

Status IndexRows::read_rows(VaultDb& db, IndexTable table) {
  Table& rows = tables_[static_cast<std::size_t>(table)];
  auto stmt = db.prepare(rows.rows_after ? std::string_view(*rows.rows_after)
                                         : kRowsAfter[static_cast<std::size_t>(table)]);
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
