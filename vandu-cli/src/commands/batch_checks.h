#pragma once
// How a later run tells whether a batch that was staged for the audit log
// (app/staged_audit.h) committed before its process ended: each batch
// writes a check that names its items and what the commit did to them,
// read back against the vault.
//
//   std::string check = batch_check(BatchEffect::Removed, uids);
//   recover_unsettled_batches(db);   // at the start of a bulk run
#include <string>
#include <vector>

#include "vault/vault_db.h"

namespace vandu {

enum class BatchEffect {
  Added,    // the items (with uids this run made) are in the vault
  Removed,  // the items are gone from the vault
  Untagged  // none of the items holds the tag any more
};

// The check line of a batch that had `effect` on `uids` (`tag` for Untagged).
std::string batch_check(BatchEffect effect, const std::vector<std::string>& uids,
                        const std::string& tag = {});

// Appends the audit lines of every batch that an ended run committed but
// could not audit, and forgets those that did not commit. A batch is
// whole, so its items all tell the same: the check holds for none of them
// when the commit did not happen (an item the app changed meanwhile aside).
void recover_unsettled_batches(VaultDb& db);

}  // namespace vandu
