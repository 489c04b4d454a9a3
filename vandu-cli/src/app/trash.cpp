#include "app/trash.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <system_error>

#include "app/output.h"
#include "platform/private_files.h"
#include "vault/folders.h"

namespace vandu {
namespace {

// The uid comes from the vault, which another program writes: it becomes a
// file name only when it cannot name a path outside the trash folder.
bool is_plain_file_name(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  return name.find_first_of("/\\:") == std::string_view::npos;
}

// The state folder (private) with its usual-mode parents, then the trash
// folder (private) in it.
Status create_trash_folder(const std::filesystem::path& state, const std::filesystem::path& trash) {
  std::error_code error;
  std::filesystem::create_directories(state.parent_path(), error);
  if (error) return Error(error.message()).context("creating " + display_path(state.parent_path()));
  if (Status made = create_private_dir(state); !made)
    return std::move(made).take_error().context("creating " + display_path(state));
  if (Status made = create_private_dir(trash); !made)
    return std::move(made).take_error().context("creating " + display_path(trash));
  return {};
}

}  // namespace

namespace {

// Writes one backup into the trash folder, which exists; `group` flushes it.
Status write_backup_file(FlushGroup& group, const std::filesystem::path& trash, const Vandu& item) {
  if (!is_plain_file_name(item.uid))
    return Error("refusing to back up uid '" + item.uid + "': not a plain file name");
  const std::filesystem::path file = trash / (item.uid + kTrashFileSuffix);
  if (Status written = group.write(file, pretty_json(item_json_pretty(item))); !written)
    return std::move(written).take_error().context("writing " + display_path(file));
  return {};
}

}  // namespace

Status write_trash_backups(const std::vector<Vandu>& items) {
  auto state = state_dir();
  if (!state) return std::move(state).take_error();
  // Every uid is checked before the folder is made or anything written.
  for (const Vandu& item : items)
    if (!is_plain_file_name(item.uid))
      return Error("refusing to back up uid '" + item.uid + "': not a plain file name");
  auto trash = trash_dir();
  if (!trash) return std::move(trash).take_error();
  if (Status made = create_trash_folder(*state, *trash); !made) return made;
  // Every backup is on the disk before anything is deleted; written as a
  // group, they are flushed together rather than one by one. When one
  // fails (a full disk), nothing is deleted and the backups written so far
  // go too.
  FlushGroup group;
  for (const Vandu& item : items) {
    if (Status written = write_backup_file(group, *trash, item); !written) {
      group.discard();
      return written;
    }
  }
  if (Status flushed = group.flush(); !flushed) {
    group.discard();
    return flushed;
  }
  // The new names are in the folder only once the folder itself is flushed,
  // and a trash folder made just now only once the state folder is.
  for (const std::filesystem::path& folder : {*trash, *state})
    if (Status synced = sync_folder(folder); !synced)
      return std::move(synced).take_error().context("writing " + display_path(folder));
  return {};
}

Status write_trash_backup(const Vandu& item) { return write_trash_backups({item}); }

}  // namespace vandu
