/*
 * Writes import items through WriteBatches and remembers the input line that began the open batch.
 * A failed add or commit records that line, so first_unsaved_line can name where the unsaved input
 * starts.
 */
#include "commands/import_batches.h"

#include <nlohmann/json.hpp>

#include "app/audit_log.h"
#include "vault/vault_writes.h"

namespace vandu {

ImportBatches::ImportBatches(VaultDb& db) : db_(db), batches_(db, BatchOptions{.op = "import"}) {}

Status ImportBatches::add(const Vandu& item, std::size_t line) {
  // Recorded before the add, because add opens a batch when none is open.
  if (!batches_.is_open()) open_first_line_ = line;
  return settle(batches_.add([&]() -> Result<BatchChange> {
    if (Status written = write_new_item(db_, item, false); !written) return std::move(written).take_error();
    return BatchChange(AuditEntry{item.uid, audit_details({{"bytes", item.byte_size}})});
  }));
}

Status ImportBatches::commit() { return settle(batches_.commit()); }

Status ImportBatches::settle(Status outcome) {
  if (!outcome) rolled_back_first_line_ = open_first_line_;
  return outcome;
}

std::size_t ImportBatches::first_unsaved_line(std::size_t current_line) const {
  if (batches_.is_open()) return open_first_line_;
  return rolled_back_first_line_ != 0 ? rolled_back_first_line_ : current_line;
}

}  // namespace vandu
