/*
 * Measures, validates, cuts and pads UTF-8 text by characters rather than bytes.
 * utf8_sequence_length is the single decoder: is_valid_utf8 stops at its 0, while char_length
 * turns that 0 into 1. This lets char_count, truncate_chars and the padding helpers step over a
 * bad byte as one character.
 */
#include "util/text.h"

namespace vandu {

std::size_t utf8_sequence_length(std::string_view text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char lead = byte(i);
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // Only the byte after the lead has a range that depends on the lead; later bytes need just the
  // 10xxxxxx form. E.g. E0 A0 80 passes, but E0 9F BF, an overlong form, fails the second-byte
  // test.
  unsigned char min_second = 0x80, max_second = 0xBF;
  // C0 and C1 could only start overlong two-byte forms, so they fall to the final 0 together with
  // stray continuation bytes 80..BF and F5..FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) min_second = 0xA0;  // overlong
    if (lead == 0xED) max_second = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) min_second = 0x90;  // overlong
    if (lead == 0xF4) max_second = 0x8F;  // past U+10FFFF
  } else {
    return 0;
  }
  // Checked before any continuation byte is read, so a sequence cut by the end of the text gives 0
  // instead of reading past it.
  if (i + length > text.size()) return 0;
  if (byte(i + 1) < min_second || byte(i + 1) > max_second) return 0;
  for (std::size_t k = 2; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  return length;
}

namespace {

// Bytes taken by the character at text[i]; an invalid byte counts alone.
std::size_t char_length(std::string_view text, std::size_t i) {
  const std::size_t length = utf8_sequence_length(text, i);
  return length == 0 ? 1 : length;
}

std::string padding_for(std::string_view text, std::size_t width) {
  const std::size_t count = char_count(text);
  // Counts characters, not display columns: padding "é" (two bytes) to width 3 adds two blanks.
  return count >= width ? std::string() : std::string(width - count, ' ');
}

}  // namespace

std::string truncate_chars(std::string_view text, std::size_t n) {
  std::size_t i = 0;
  // n = 0 gives an empty string, and an invalid byte uses up one of the n characters.
  for (std::size_t taken = 0; i < text.size() && taken < n; ++taken) i += char_length(text, i);
  return std::string(text.substr(0, i));
}

std::size_t char_count(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += char_length(text, i)) ++count;
  return count;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::string pad_left(std::string_view text, std::size_t width) {
  return padding_for(text, width) + std::string(text);
}

std::string pad_right(std::string_view text, std::size_t width) {
  return std::string(text) + padding_for(text, width);
}

}  // namespace vandu
