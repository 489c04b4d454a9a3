#pragma once
// The items that hold a tag exactly, for removing it everywhere.
#include <string>
#include <vector>

#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

// Uids of every item whose machine tags or user tags hold an entry equal to
// `tag` byte for byte, in the item table's order (so that the items changed
// together lie together in the vault's pages). Each list is read as the item
// reader reads it (a column that is no list holds no tag): a tag with
// blanks, punctuation or letters of any script is found like any other.
Result<std::vector<std::string>> uids_holding_tag(VaultDb& db, const std::string& tag);

}  // namespace vandu
