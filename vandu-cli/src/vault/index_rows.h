#pragma once
// Where the rows of a known set of items lie in the tables that hold one or
// more rows per item but have no index on `uid`: both full-text tables and
// `vectors`. Finding an item's rows there by uid is a scan of the whole
// table; a command that changes thousands of items scans each table once,
// here, and then reaches every row by its rowid (vault/batch_writes.h).
//
//   auto rows = IndexRows::locate(db, uids);       // one scan per table
//   ... BEGIN IMMEDIATE ...
//   rows->catch_up(db);                            // rows added since
//   rows->rowids(IndexTable::Fts, uid);            // where the uid's rows lie
//
// Another program (the desktop application) may write the same tables while
// the command runs. A row it adds gets a rowid above every rowid seen so far
// (SQLite's rule for a table without AUTOINCREMENT when none is given), so
// catch_up, run inside each transaction, finds it with a range read; a row
// it deletes is simply not there; and every write by rowid checks the uid
// too, so a rowid that came to hold another item's row is left alone. A
// table that cannot be read by rowid (missing, WITHOUT ROWID) is written by
// uid instead.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

enum class IndexTable { Fts = 0, Tri = 1, Vectors = 2 };
inline constexpr std::size_t kIndexTableCount = 3;
inline constexpr std::array<IndexTable, kIndexTableCount> kIndexTables{IndexTable::Fts, IndexTable::Tri,
                                                                       IndexTable::Vectors};

class IndexRows {
 public:
  // Reads the rowids of every row of `uids` in `tables` (by default all
  // three). A table left out is written by uid, like one that cannot be
  // read by rowid.
  static Result<IndexRows> locate(VaultDb& db, const std::vector<std::string>& uids,
                                  std::span<const IndexTable> tables = kIndexTables);

  // Adds the rows written since the last read. Run it inside the
  // transaction that writes, so that no row can appear in between.
  Status catch_up(VaultDb& db);

  // False when `table` could not be read by rowid: its rows are written by uid.
  bool by_rowid(IndexTable table) const { return tables_[static_cast<std::size_t>(table)].by_rowid; }

  // The rowids of `uid`'s rows in `table`, ascending; empty when it has none
  // there (or the table is written by uid).
  std::span<const int64_t> rowids(IndexTable table, std::string_view uid) const;

  // The rows of `uid` in `table` were rewritten or deleted: they are no
  // longer looked up. Rows of it that appear later are found as usual.
  void forget(IndexTable table, std::string_view uid);

 private:
  // Looked up with the uid text of each row read, without copying it.
  struct UidHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view uid) const { return std::hash<std::string_view>{}(uid); }
  };
  using UidSet = std::unordered_set<std::string, UidHash, std::equal_to<>>;
  template <class Value>
  using UidMap = std::unordered_map<std::string, Value, UidHash, std::equal_to<>>;

  struct Table {
    bool by_rowid = false;
    // How the rows are read, when not through the table itself.
    std::optional<std::string> rows_after;
    int64_t last_rowid = std::numeric_limits<int64_t>::min();
    UidMap<std::vector<int64_t>> rows;
  };
  Status read_rows(VaultDb& db, IndexTable table);

  UidSet uids_;
  std::array<Table, kIndexTableCount> tables_;
};

}  // namespace vandu
