#pragma once
// Shared pieces of the read commands.
#include <string>

#include "util/error.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

// A full uid, or a prefix that begins exactly one uid, turned into the uid.
// Errors: status 4 "no vandu matching '{arg}'"; status 2 "'{arg}' matches {n}
// vandus; use a longer id" (n at most 50). The argument is used as typed.
Result<std::string> resolve_uid(VaultDb& db, const std::string& arg);

// Resolves `arg` and fetches the item; status 4 "no vandu {uid}" when it vanished.
Result<Vandu> resolve_item(VaultDb& db, const std::string& arg);

// The human block of `get`.
std::string item_human_block(const Vandu& item);

}  // namespace vandu
