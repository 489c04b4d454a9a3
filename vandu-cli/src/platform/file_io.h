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

// Creates the file, or empties an existing one, and writes all of `bytes`
// (mode 0666 before the umask, as any file the user makes).
Status write_file_bytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace vandu
