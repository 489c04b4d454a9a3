#pragma once
// Opening the vault for use: the connection (vault_db.h) with the SQL
// functions that search statements call registered on it. Kept apart from
// vault_db so that the search modules, which build on the connection, are not
// included back by it.
#include <filesystem>

#include "util/error.h"
#include "vault/vault_db.h"

namespace vandu {

// Opens `path` as VaultDb::open_path does and registers the search functions
// (search_queries.h) and, where it can, the in-index ranking (fts_rank.h);
// without the ranking, search keeps to the full-text statement.
Result<VaultDb> open_vault_at(const std::filesystem::path& path);

// Opens the vault in the app data folder. A missing "vandus.db" is the
// ExitError status 3 "Vandu app data not found — is the desktop app installed
// and set up?" and nothing is created; an open failure is "opening {path}"
// around SQLite's message.
Result<VaultDb> open_vault();

}  // namespace vandu
