#pragma once
// Where the rows of a known set of items lie in the tables that hold one or
// more rows per item but have no index on `uid`: both full-text tables and
// `vectors`. Finding an item's rows there by uid is a scan of the whole
// table; a command that changes thousands of items scans each table once,
// here, and then reaches every row by its rowid.
//
//   auto rows = IndexRows::locate(db, uids);       // one scan per table
//   ... BEGIN IMMEDIATE ...
//   rows->catch_up(db);                            // rows added since
//   rows->delete_rows(db, IndexTable::Fts, uid);   // by rowid, the uid checked
//
// Another program (the desktop application) may write the same tables while
// the command runs. A row it adds gets a rowid above every rowid seen so far
// (SQLite's rule for a table without AUTOINCREMENT when none is given), so
// catch_up, run inside each transaction, finds it with a range read; a row
// it deletes is simply not there; and every delete checks the uid too, so a
// rowid that came to hold another item's row is left alone. A table that
// cannot be read by rowid (missing, WITHOUT ROWID) is deleted from by uid.
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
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

class IndexRows {
 public:
  // Reads the rowids of every row of `uids` in the three tables.
  static Result<IndexRows> locate(VaultDb& db, const std::vector<std::string>& uids);

  // Adds the rows written since the last read. Run it inside the
  // transaction that deletes, so that no row can appear in between.
  Status catch_up(VaultDb& db);

  // Deletes every row of `uid` (one of the located uids) from `table`.
  Status delete_rows(VaultDb& db, IndexTable table, const std::string& uid);

  // Replaces the texts of the row of `uid` in a full-text table (Fts or Tri)
  // where it lies, keeping its rowid, and deletes any further row of the
  // uid. `texts` are the columns after uid: body and tags for Fts, body for
  // Tri. False when the item has no row there any more (or the table is
  // deleted from by uid, which is then done): the caller inserts one. A row
  // kept in place costs the full-text index a fraction of what a deleted
  // and appended one does, and the rowids stay as the app made them.
  Result<bool> rewrite_in_place(VaultDb& db, IndexTable table, const std::string& uid,
                                const std::vector<SqlValue>& texts);

 private:
  struct Table {
    bool by_rowid = false;  // false: the table is deleted from by uid
    int64_t last_rowid = std::numeric_limits<int64_t>::min();
    std::unordered_map<std::string, std::vector<int64_t>> rows;
  };
  Status read_rows(VaultDb& db, IndexTable table);
  Status delete_row(VaultDb& db, IndexTable table, int64_t rowid, const std::string& uid);

  // Looked up with the uid text of each row read, without copying it.
  struct UidHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view uid) const { return std::hash<std::string_view>{}(uid); }
  };
  std::unordered_set<std::string, UidHash, std::equal_to<>> uids_;
  std::array<Table, kIndexTableCount> tables_;
};

}  // namespace vandu
