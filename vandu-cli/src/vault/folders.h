#pragma once
// Where `vandu` finds things. The application's data folder (vault database,
// blob cache) belongs to the desktop application: VANDU_APP_DIR when set and
// not empty, else "vandu" in the roaming application-data folder. The state
// folder "vandu-cli" in the roaming application-data folder is `vandu`'s own
// (config.json, audit.log, trash); VANDU_APP_DIR does not move it.
// Nothing here creates a folder except ensure_state_dir.
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "util/error.h"

namespace vandu {

inline constexpr std::string_view kAppDirEnv = "VANDU_APP_DIR";
inline constexpr std::string_view kDbFileName = "vandus.db";
inline constexpr std::string_view kBlobsDirName = "blobs";

// Error "could not resolve the app data directory".
Result<std::filesystem::path> app_dir();
// app_dir() / "vandus.db".
Result<std::filesystem::path> db_path();
// app_dir() / "blobs".
Result<std::filesystem::path> blobs_dir();
// Whether the vault database path exists (as anything); false when the app
// data folder cannot be resolved.
bool db_exists();
// The app folder's path names something other than a folder (a file, a link
// to one): a setting gone wrong, not an app that is missing.
bool app_dir_is_not_a_folder();
// Whether a failed file-system look-up means only that the path is not there.
bool is_absence(const std::error_code& error);
// The blob file of `blob_key`; absent (value nullopt) when the key is not a
// single plain file name (empty, ".", "..", or holding "/", "\\" or ":").
Result<std::optional<std::filesystem::path>> blob_path(std::string_view blob_key);
// Error "could not resolve a config directory". Not created.
Result<std::filesystem::path> state_dir();
// Creates the state folder (private to the user, mode 0700) and any missing
// parents (usual mode); error "creating {}" around the cause.
Result<std::filesystem::path> ensure_state_dir();
// state_dir() / "trash". Not created.
Result<std::filesystem::path> trash_dir();
// state_dir() / "audit.log".
Result<std::filesystem::path> audit_log_path();
// The user profile folder, or none.
std::optional<std::filesystem::path> home_dir();

// How a path is shown in messages and JSON: UTF-8, invalid bytes replaced.
std::string display_path(const std::filesystem::path& path);

}  // namespace vandu
