#pragma once
// Turns extracted document text into tidy lines and decides whether it holds
// any usable text at all.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fenx {

// A tidied text stops growing once it is longer than this many bytes; the line
// that crosses the mark is kept whole when it ends within kExtractedTextLimit.
inline constexpr size_t kExtractedTextCap = 102'399;
// No tidied text is longer than this (104 KiB): a longer line (a paragraph
// without line breaks, a page written on one line) is cut at the last
// character boundary that keeps the text within it.
inline constexpr size_t kExtractedTextLimit = 106'496;
// Fewer alphanumeric characters than this means the text is not usable.
inline constexpr size_t kMinUsableAlnum = 8;

// Trailing white space removed per line, leading blank lines dropped, runs of
// blank lines collapsed to one, both ends trimmed, size capped (see above).
// Nothing when the result has fewer than kMinUsableAlnum letters and digits
// (of any script).
std::optional<std::string> tidy_text(std::string_view text);

// Counts alphanumeric characters (Unicode Alphabetic or numeric categories Nd,
// Nl, No), stopping once `limit` is reached.
size_t count_alnum(std::string_view text, size_t limit);

// Removes everything from each "<" to the next ">" (and any stray ">") and then
// decodes six entities, "&amp;" first.
std::string strip_markup(std::string_view text);

}  // namespace fenx
