#pragma once
// Text of an OOXML document (Word, PowerPoint or Excel) held in memory.
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// The document body, slides (in stored order) and shared strings, one
// paragraph per line, tidied. Nothing when the archive or any text-bearing
// entry cannot be read whole (damaged, unsupported method, checksum mismatch,
// not UTF-8, or inflating past the entry bound) or when no usable text remains.
std::optional<std::string> office_text(std::string_view bytes);

}  // namespace fenx
