/*
 * Resolves the desktop app's data folder and this tool's state folder, then derives the database,
 * blob, trash and audit-log paths from them. App paths go through app_dir and state paths through
 * state_dir, and a resolution failure is passed on unchanged. display_path renders any path as
 * UTF-8 for messages.
 */
#include "vault/folders.h"

#include <cstdlib>
#include <system_error>

#include "platform/known_folders.h"
#include "platform/private_files.h"
#include "util/text.h"

namespace vandu {
namespace {

constexpr std::string_view kAppFolderName = "vandu";
constexpr std::string_view kStateFolderName = "vandu-cli";
constexpr std::string_view kTrashFolderName = "trash";
constexpr std::string_view kAuditLogName = "audit.log";
// display_path puts this in place of each piece that is not valid UTF-8.
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

bool is_plain_file_name(std::string_view key) {
  if (key.empty() || key == "." || key == "..") return false;
  // ":" is refused too, so a key cannot name a drive or a Windows stream.
  return key.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace

Result<std::filesystem::path> app_dir() {
  const char* value = std::getenv(std::string(kAppDirEnv).c_str());
  // A variable that is empty or not valid UTF-8 is ignored silently, and the roaming folder is
  // used instead.
  if (value != nullptr && *value != '\0' && is_valid_utf8(value)) return std::filesystem::path(value);
  const auto roaming = roaming_app_data_dir();
  if (!roaming) return Error("could not resolve the app data directory");
  return *roaming / kAppFolderName;
}

Result<std::filesystem::path> db_path() {
  auto dir = app_dir();
  if (!dir) return std::move(dir).take_error();
  return *dir / kDbFileName;
}

Result<std::filesystem::path> blobs_dir() {
  auto dir = app_dir();
  if (!dir) return std::move(dir).take_error();
  return *dir / kBlobsDirName;
}

bool is_absence(const std::error_code& error) {
  // not_a_directory covers a component on the way that is a file.
  return error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory;
}

bool app_dir_is_not_a_folder() {
  const auto dir = app_dir();
  if (!dir) return false;
  std::error_code error;
  // status follows links, so a link to a file counts; any look-up error answers false.
  const auto state = std::filesystem::status(*dir, error);
  return !error && std::filesystem::exists(state) && !std::filesystem::is_directory(state);
}

// A look-up that fails for another reason than absence (no access to a
// folder on the way, a loop of links) counts as there, and so does an app
// folder that is a file, so that opening the vault says why it cannot be
// read instead of calling the app missing.
bool db_exists() {
  if (app_dir_is_not_a_folder()) return true;
  const auto path = db_path();
  if (!path) return false;
  std::error_code error;
  const auto state = std::filesystem::status(*path, error);
  // For absence, status reports an error and a "not found" state, and exists then gives false.
  if (error && !is_absence(error)) return true;
  return std::filesystem::exists(state);
}

Result<std::optional<std::filesystem::path>> blob_path(std::string_view blob_key) {
  auto dir = blobs_dir();
  if (!dir) return std::move(dir).take_error();
  // The folder is resolved first, so its error wins even for a bad key; a bad key is a success
  // holding no path.
  if (!is_plain_file_name(blob_key)) return std::optional<std::filesystem::path>();
  return std::optional<std::filesystem::path>(*dir / blob_key);
}

Result<std::filesystem::path> state_dir() {
  const auto roaming = roaming_app_data_dir();
  if (!roaming) return Error("could not resolve a config directory");
  return *roaming / kStateFolderName;
}

Result<std::filesystem::path> ensure_state_dir() {
  auto dir = state_dir();
  if (!dir) return dir;
  // The parents are the user's own folders and keep the usual mode; only the
  // state folder itself is private.
  std::error_code error;
  // Parents are made with the usual mode, and only the last step goes through create_private_dir,
  // which makes it private.
  std::filesystem::create_directories(dir->parent_path(), error);
  if (error) return Error(error.message()).context("creating " + display_path(*dir));
  if (Status made = create_private_dir(*dir); !made)
    return std::move(made).take_error().context("creating " + display_path(*dir));
  return dir;
}

Result<std::filesystem::path> trash_dir() {
  auto dir = state_dir();
  if (!dir) return dir;
  return *dir / kTrashFolderName;
}

Result<std::filesystem::path> audit_log_path() {
  auto dir = state_dir();
  if (!dir) return dir;
  return *dir / kAuditLogName;
}

std::optional<std::filesystem::path> home_dir() { return profile_dir(); }

std::string display_path(const std::filesystem::path& path) {
  const std::string& bytes = path.native();
  if (is_valid_utf8(bytes)) return bytes;
  std::string shown;
  // Each step takes one character and advances by its byte length.
  for (std::size_t i = 0; i < bytes.size();) {
    const std::string one = truncate_chars(std::string_view(bytes).substr(i), 1);
    shown += is_valid_utf8(one) ? one : std::string(kReplacementCharacter);
    i += one.size();
  }
  return shown;
}

}  // namespace vandu
