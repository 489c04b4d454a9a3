#pragma once
// Small UTF-8 text helpers. Texts are byte strings holding UTF-8; "characters"
// are Unicode scalar values, never display columns.
#include <cstddef>
#include <string>
#include <string_view>

namespace vandu {

// Cuts used by the program.
inline constexpr std::size_t kShortIdChars = 8;
inline constexpr std::size_t kDisplayTitleChars = 72;
inline constexpr std::size_t kPreviewChars = 200;

// The first `n` characters of `text`, never splitting one; a shorter text is
// returned whole and nothing is appended to a cut text. Bytes of invalid UTF-8
// count as one character each.
std::string truncate_chars(std::string_view text, std::size_t n);

// Number of characters in `text` (invalid bytes count one each).
std::size_t char_count(std::string_view text);

// Length in bytes of the well-formed UTF-8 sequence that starts at text[i],
// or 0 when none does (an invalid or cut sequence).
std::size_t utf8_sequence_length(std::string_view text, std::size_t i);

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values past U+10FFFF).
bool is_valid_utf8(std::string_view text);

// `text` padded with blanks to `width` characters; a longer text is returned whole.
std::string pad_left(std::string_view text, std::size_t width);   // right-aligned
std::string pad_right(std::string_view text, std::size_t width);  // left-aligned

}  // namespace vandu
