#pragma once
// Reading whole files, with the system's own error text on failure.
#include <cstddef>
#include <filesystem>
#include <string>

#include "util/result.h"

namespace fenx {

Result<std::string> read_file_bytes(const std::filesystem::path& path);

// Reads an item's file whole, never more than `max_bytes`. Only a regular
// file (also behind a link) is read: a FIFO, socket or device is refused at
// once, before anything could wait on it; so is a path holding a NUL byte,
// which the system would otherwise cut short and open a different file.
// A file larger than `max_bytes`, also one that grows past it while being
// read, fails with "file too large: more than {} MB" (decimal megabytes).
Result<std::string> read_item_file(const std::filesystem::path& path, size_t max_bytes);

// A path as people read it: its bytes, with U+FFFD where they are not UTF-8.
std::string display_path(const std::filesystem::path& path);

}  // namespace fenx
