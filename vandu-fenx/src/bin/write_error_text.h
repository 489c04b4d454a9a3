#pragma once
// The error text of a file that could not be written: "write {path}: {cause}".
#include <filesystem>
#include <string>

namespace fenx {

std::string write_error_text(const std::filesystem::path& path, int error_number);

}  // namespace fenx
