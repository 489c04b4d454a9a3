#pragma once
// Folders and files that only the user may read: everything `vandu` creates
// in its state folder (the audit log names items, the trash holds their
// full text). Folders are made with mode 0700 and files with 0600; the
// umask can only narrow that. Existing folders and files keep their mode.
#include <filesystem>
#include <string_view>
#include <vector>

#include "util/error.h"

namespace vandu {

inline constexpr unsigned kPrivateDirMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;

// Creates the folder `path` (its parent must exist). An existing folder is
// success. The error is the system's text alone; callers add the context.
Status create_private_dir(const std::filesystem::path& path);

// Whether a written file must be on the disk before the call returns.
enum class FileSync {
  None,
  // The data and the size are flushed (fdatasync) before the file is closed:
  // for a file that a database change about to commit depends on. The
  // folder entry needs sync_folder as well.
  Data,
};

// Appends `bytes` to the file, creating it when missing, with one write call
// on a descriptor opened for appending, so that lines written by several
// processes at once never interleave. A short write is an error.
Status append_private(const std::filesystem::path& path, std::string_view bytes,
                      FileSync sync = FileSync::None);

// Creates the file, or empties an existing one, and writes all of `bytes`.
// A write that fails part-way (a full disk) removes the file again, so that
// no partial file is left holding the space.
Status write_private_file(const std::filesystem::path& path, std::string_view bytes,
                          FileSync sync = FileSync::None);

// Files written one after the other and flushed together: each write sets
// its data on its way to the disk at once, and flush() then asks for every
// file's flush at once and waits for them all, so that a thousand small
// files cost the time of a few flushes instead of a thousand one after the
// other.
class FlushGroup {
 public:
  FlushGroup() = default;
  ~FlushGroup();
  FlushGroup(const FlushGroup&) = delete;
  FlushGroup& operator=(const FlushGroup&) = delete;

  // As write_private_file; the flush is left to flush().
  Status write(const std::filesystem::path& path, std::string_view bytes);
  // Waits until every file written is on the disk (fdatasync); the first
  // failure reads "writing {path}: {cause}".
  Status flush();

 private:
  struct Written {
    int fd;
    std::filesystem::path path;
  };
  std::vector<Written> written_;
};

// Flushes the folder itself (fsync), so that the names of files just
// created in it survive a power cut.
Status sync_folder(const std::filesystem::path& path);

}  // namespace vandu
