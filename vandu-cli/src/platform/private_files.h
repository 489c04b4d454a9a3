#pragma once
// Folders and files that only the user may read: everything `vandu` creates
// in its state folder (the audit log names items, the trash holds their
// full text). Folders are made with mode 0700 and files with 0600; the
// umask can only narrow that. Existing folders and files keep their mode.
#include <filesystem>
#include <string_view>

#include "util/error.h"

namespace vandu {

inline constexpr unsigned kPrivateDirMode = 0700;
inline constexpr unsigned kPrivateFileMode = 0600;

// Creates the folder `path` (its parent must exist). An existing folder is
// success. The error is the system's text alone; callers add the context.
Status create_private_dir(const std::filesystem::path& path);

// Appends `bytes` to the file, creating it when missing, with one write call
// on a descriptor opened for appending, so that lines written by several
// processes at once never interleave. A short write is an error.
Status append_private(const std::filesystem::path& path, std::string_view bytes);

// Creates the file, or empties an existing one, and writes all of `bytes`.
Status write_private_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vandu
