/*
 * Cuts a long text into overlapping windows counted in characters but cut in bytes. The text is
 * first limited to its first kMaxChars characters by first_scalars. A table of every character's
 * starting byte lets each window be sliced without splitting a UTF-8 sequence. Windows advance by
 * kWindowChars less kOverlapChars until the text ends or kMaxWindows windows exist.
 */
#include "stage_b/text/chunk_text.h"

#include <algorithm>

#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr size_t kMaxChars = 10'600;
// Texts up to this many characters are embedded whole, without windows.
constexpr size_t kWindowFrom = 1'700;
constexpr size_t kWindowChars = 1'500;
constexpr size_t kOverlapChars = 200;
constexpr size_t kMaxWindows = 8;

// Byte offset of every character start, plus the end.
std::vector<size_t> char_offsets(std::string_view text) {
  std::vector<size_t> offsets;
  for (size_t i = 0; i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) offsets.push_back(i);
  offsets.push_back(text.size());
  return offsets;
}

}  // namespace

std::vector<std::string> chunk_text(std::string_view text) {
  const std::string_view head = first_scalars(text, kMaxChars);
  const std::vector<size_t> offsets = char_offsets(head);
  // The table holds one entry past the last character, so n is the character count.
  const size_t n = offsets.size() - 1;
  std::vector<std::string> windows;
  if (n <= kWindowFrom) return windows;
  size_t start = 0;
  while (windows.size() < kMaxWindows) {
    const size_t end = std::min(start + kWindowChars, n);
    windows.emplace_back(head.substr(offsets[start], offsets[end] - offsets[start]));
    if (start + kWindowChars >= n) break;
    // Example: with 2,000 characters the first window is 0–1,500, the next starts at 1,300 and
    // ends at 2,000, and the check above then stops the loop.
    start = end - kOverlapChars;
  }
  return windows;
}

}  // namespace fenx
