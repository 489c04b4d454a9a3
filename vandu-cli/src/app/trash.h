#pragma once
// The trash: a backup of every item that `rm` deletes, written before the
// deletion. Each backup is "trash/{uid}.json" in the state folder, holding the
// item's pretty JSON exactly as `get --json` prints it, without the final
// line feed. The trash folder is private to the user (0700) and so are the
// backups (0600): they hold the full text of deleted items. `vandu` never
// reads the trash and never removes a backup; a second backup of the same
// uid replaces the first.
#include <vector>

#include "util/error.h"
#include "vault/vandu_item.h"

namespace vandu {

inline constexpr const char* kTrashFileSuffix = ".json";

// Writes the backup of `item`. Errors: the state folder's own error when it
// cannot be resolved; the system's text alone when the trash folder cannot be
// created; "writing {path}" around the cause when the file cannot be written;
// "refusing to back up uid '{uid}': not a plain file name" (nothing written)
// when the uid is empty, "." or "..", or holds "/", "\" or ":".
// The file and the trash folder are flushed to the disk before it returns:
// the deletion that follows must never reach the disk without its backup.
Status write_trash_backup(const Vandu& item);

// write_trash_backup for every item, in order, stopping at the first
// failure; the trash folder is flushed once, after the last file.
Status write_trash_backups(const std::vector<Vandu>& items);

}  // namespace vandu
