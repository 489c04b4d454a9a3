#pragma once
// Reading whole files, with the system's own error text on failure.
#include <filesystem>
#include <string>

#include "util/result.h"

namespace fenx {

Result<std::string> read_file_bytes(const std::filesystem::path& path);

// A path as people read it: its bytes, with U+FFFD where they are not UTF-8.
std::string display_path(const std::filesystem::path& path);

}  // namespace fenx
