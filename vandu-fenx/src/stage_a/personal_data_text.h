#pragma once
// Characters around a number in a text, as the personal-data checks read
// them: ASCII digits, the letters that form codes with digits, blanks within
// a line, and the scalars right before and at a byte offset.
#include <cstddef>
#include <string_view>

#include "stage_a/trim.h"

namespace fenx {

inline bool is_ascii_digit(char32_t c) { return c >= '0' && c <= '9'; }

// Letters that form codes with digits: Latin (with its accented forms),
// Greek and Cyrillic, and the underscore of names in code. Scripts written
// without blanks (Chinese, Japanese, Korean, Arabic joined to its digits)
// may put a phone number right after a word, so their letters do not count.
inline bool is_code_letter(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
  constexpr char32_t kMultiply = 0xD7, kDivide = 0xF7;
  return (c >= 0xC0 && c <= 0x24F && c != kMultiply && c != kDivide) || (c >= 0x370 && c <= 0x52F);
}

inline bool is_code_alnum(char32_t c) { return is_ascii_digit(c) || is_code_letter(c); }

// Scalars that have no case, so that lower-casing leaves them as they are:
// the CJK radicals, symbols and ideographs, kana, Bopomofo, Hangul, Yi,
// Lisu and Vai (U+2E80 to U+A63F), and the Hangul syllables (U+AC00 to
// U+D7FF).
inline bool is_caseless_wide(char32_t c) {
  return (c >= 0x2E80 && c <= 0xA63F) || (c >= 0xAC00 && c <= 0xD7FF);
}

// A blank within a line: space, no-break space, narrow no-break space, thin
// space, ideographic space.
inline bool is_line_space(char32_t c) {
  return c == ' ' || c == 0xA0 || c == 0x202F || c == 0x2009 || c == 0x3000;
}

// The scalar that ends right before byte `at` (0 at the start), and where it
// starts.
inline char32_t char_before(std::string_view text, size_t at, size_t* start_out = nullptr) {
  if (at == 0 || at > text.size()) return 0;
  if (static_cast<unsigned char>(text[at - 1]) < 0x80) {
    if (start_out != nullptr) *start_out = at - 1;
    return static_cast<unsigned char>(text[at - 1]);
  }
  size_t start = at - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80 && at - start < 4) --start;
  char32_t c = 0;
  decode_utf8_at(text, start, c);
  if (start_out != nullptr) *start_out = start;
  return c;
}

// The scalar at byte `at` (0 past the end), and where the next one starts.
inline char32_t char_at(std::string_view text, size_t at, size_t* next_out = nullptr) {
  if (at >= text.size()) return 0;
  if (static_cast<unsigned char>(text[at]) < 0x80) {
    if (next_out != nullptr) *next_out = at + 1;
    return static_cast<unsigned char>(text[at]);
  }
  char32_t c = 0;
  const size_t length = decode_utf8_at(text, at, c);
  if (next_out != nullptr) *next_out = at + length;
  return c;
}

}  // namespace fenx
