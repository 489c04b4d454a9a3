#pragma once
// Text of an OOXML document (Word, PowerPoint or Excel) held in memory.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// The text-bearing parts of a document inflate to this many bytes at most,
// all told: past it, reading stops and the text found so far is the
// document's text. A crafted archive of a few hundred kilobytes can inflate
// to gigabytes of empty elements.
inline constexpr size_t kMaxDocumentInflatedBytes = 64u * 1024 * 1024;

// The document body, slides (in stored order) and shared strings, one
// paragraph per line, tidied. Nothing when the archive or a text-bearing
// entry it reads cannot be read (damaged, unsupported method, checksum
// mismatch, not UTF-8) or when no usable text remains. Reading stops once the text passes the cap, in the
// middle of an entry too, and the rest is neither read nor checked.
std::optional<std::string> office_text(std::string_view bytes);

}  // namespace fenx
