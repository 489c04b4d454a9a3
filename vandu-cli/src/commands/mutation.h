#pragma once
// The shared steps of the commands that change one existing item (tag, edit,
// promote, unpromote): fetching it, and committing the change.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "util/error.h"
#include "util/run_context.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"
#include "vault/vault_writes.h"

namespace vandu {

// Resolves the uid argument (full or unique prefix) and fetches the item.
// An item that vanished after resolution is status 4 with the uid as message.
Result<Vandu> fetch_item(VaultDb& db, const std::string& uid_arg);

// Saves the changed item (unless dry_run), appends the audit line, and
// reports: JSON modes {"dry_run","ok","op","uid"}; otherwise "{op}: {short id}"
// when saved, and under dry_run only the notice "[dry-run] would {op} {short id}"
// on standard error. `keep_stored` names the list columns the change leaves
// alone (see SaveOptions). A failed save is returned before anything is
// audited or printed.
Status commit_mutation(VaultDb& db, bool dry_run, OutputMode mode, const Vandu& item, const std::string& op,
                       const nlohmann::json& details, ListColumns keep_stored);

}  // namespace vandu
