#pragma once
// The short form of a uid that people see and type back. Version 7 uids
// begin with a time stamp, so the first 8 characters are shared by every
// item of about a minute; the short form is therefore the shortest prefix,
// at least 8 characters, that begins no other uid of the vault (ASCII case
// folded, as uid prefixes resolve), or the whole uid.
//
//   auto shown = short_ids(db, items);   // one per item, in order
#include <string>
#include <string_view>
#include <vector>

#include "util/error.h"
#include "vault/vandu_item.h"
#include "vault/vault_db.h"

namespace vandu {

// The shortest prefix of `uid`, at least kShortIdChars characters, that is
// not a prefix of `before` or `after` (its neighbours in uid order; empty
// when there is none). Whole characters only; at most the whole uid.
std::string shortest_unique_prefix(std::string_view uid, std::string_view before, std::string_view after);

// The short form of `uid` among the vault's uids.
Result<std::string> short_id(VaultDb& db, const std::string& uid);
Result<std::vector<std::string>> short_ids(VaultDb& db, const std::vector<Vandu>& items);

}  // namespace vandu
