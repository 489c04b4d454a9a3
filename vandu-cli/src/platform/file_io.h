#pragma once
// Whole-file reads and writes with the system's error text, for the files a
// user names on the command line and the blob cache. Errors carry the
// system's text alone; callers put "reading {}" / "writing {}" in front.
#include <filesystem>
#include <string>
#include <string_view>

#include "util/error.h"

namespace vandu {

// Every byte of the file (a folder or unreadable file is an error).
Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Writes all of `bytes` to the open descriptor, however many calls it
// takes; a failed call is the error.
Status write_all(int fd, std::string_view bytes);

// Puts a file holding `bytes` at `path`, replacing whatever stood there
// whole: the bytes go to a new file beside it, on the disk before it takes
// the name. A write that fails part-way (a full disk) leaves the old file
// as it was and no part file; a link at `path` is replaced, not followed.
Status replace_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vandu
