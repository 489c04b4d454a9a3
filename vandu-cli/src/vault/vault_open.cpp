#include "vault/vault_open.h"

#include <string>
#include <system_error>

#include "vault/folders.h"
#include "vault/fts_rank.h"
#include "vault/search_queries.h"

namespace vandu {
namespace {

constexpr std::string_view kAppMissingMessage =
    "Vandu app data not found \xE2\x80\x94 is the desktop app installed and set up?";

}  // namespace

Result<VaultDb> open_vault_at(const std::filesystem::path& path) {
  auto db = VaultDb::open_path(path);
  if (!db) return db;
  if (Status functions = register_search_functions(db->handle()); !functions)
    return std::move(functions).take_error();
  // Without it, search keeps to the full-text statement.
  register_rank_function(db->handle()).ok();
  return db;
}

Result<VaultDb> open_vault() {
  auto path = db_path();
  if (!path) return std::move(path).take_error();
  if (app_dir_is_not_a_folder())
    return Error("it is not a folder")
        .context("cannot read the app folder " + display_path(path->parent_path()));
  std::error_code error;
  const auto state = std::filesystem::status(*path, error);
  // Only absence means the app is missing; a folder on the way that cannot
  // be searched is named with the system's reason.
  if (error && !is_absence(error))
    return Error(error.message()).context("cannot read the app folder " + display_path(path->parent_path()));
  if (!std::filesystem::exists(state)) {
    return exit_error(kExitAppMissing, std::string(kAppMissingMessage));
  }
  if (std::filesystem::is_directory(state))
    return Error("it is a folder, not the vault's file").context("opening " + display_path(*path));
  return open_vault_at(*path);
}

}  // namespace vandu
