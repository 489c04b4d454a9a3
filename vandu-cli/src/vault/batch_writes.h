#pragma once
// The writes of one batch of changed or deleted items, collected while the
// batch runs and written together before it commits, inside its
// transaction. What is the same for every item of the batch is one
// statement for the whole batch: the queued pushes or tombstones, the
// clearing of their sync rejections (a scan of that table, which has no
// index on `uid`), the deletion of the item rows. The full-text rows are
// written one by one in ascending rowid order, per table: FTS5 keeps the
// changes of a transaction in memory only while their rowids ascend, and
// writes its pending changes out to a new index segment (and merges
// segments) each time a rowid is lower than the one before, which costs
// far more than the change itself.
//
//   auto rows = IndexRows::locate(db, uids);
//   BatchWrites writes(*rows);
//   ... BEGIN ...
//   writes.change_lists(db, item, kListUserTags); // the item's row now, the rest later
//   writes.remove(uid, now);                     // all later
//   writes.flush(db);                            // then COMMIT
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "util/error.h"
#include "vault/index_rows.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"
#include "vault/vault_writes.h"

namespace vandu {

class BatchWrites {
 public:
  // `rows` must have located every uid that the batch changes or deletes.
  explicit BatchWrites(IndexRows& rows) : rows_(rows) {}

  // The whole of save_item for an existing item read in this batch whose
  // tag lists `changed` lost entries: its row is written now
  // (write_item_lists), its index rows and its queued push (with
  // queued_at = item.updated_at) at flush().
  Status change_lists(VaultDb& db, const Vandu& item, ListColumns changed);

  // The whole of delete_item for `uid`, at flush().
  void remove(const std::string& uid, int64_t queued_at);

  // Writes what was collected; the collection is then empty.
  Status flush(VaultDb& db);

  // Forgets what was collected (its transaction is being rolled back).
  void discard();

  // Items collected since the last flush.
  std::size_t pending() const { return pushes_.size() + removals_.size(); }

 private:
  struct Rewrite {
    std::string uid;
    std::vector<std::string> texts;  // the columns after uid
  };
  struct Queued {
    std::string uid;
    int64_t queued_at = 0;
  };
  Status flush_changes(VaultDb& db);
  Status flush_removals(VaultDb& db);
  Status rewrite_index(VaultDb& db, IndexTable table, std::vector<Rewrite> rewrites);
  Status delete_index_rows(VaultDb& db, IndexTable table, const std::vector<std::string>& uids);

  IndexRows& rows_;
  std::array<std::vector<Rewrite>, 2> rewrites_;  // Fts, Tri
  std::vector<Queued> pushes_;
  std::vector<Queued> removals_;
};

}  // namespace vandu
