#pragma once
// SHA-256 of a file's contents, as lower-case hex.
#include <filesystem>
#include <string>

#include "util/result.h"

namespace fenx {

Result<std::string> sha256_file(const std::filesystem::path& path);

}  // namespace fenx
