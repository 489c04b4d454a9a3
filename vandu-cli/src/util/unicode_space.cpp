/*
 * Trims Unicode white space from both ends of UTF-8 text by matching encoded bytes instead of
 * decoding them. leading_space and trailing_space each measure one white space character at an
 * edge: a single ASCII byte, or a two- or three-byte sequence from the tables. trim_unicode_space
 * removes these until neither end matches.
 */
#include "util/unicode_space.h"

#include <algorithm>
#include <array>

namespace vandu {
namespace {

// Encoded white space characters other than ASCII, in UTF-8.
constexpr auto kWideSpaces = std::to_array<std::string_view>(
    {"\xC2\x85", "\xC2\xA0", "\xE1\x9A\x80", "\xE2\x80\x80", "\xE2\x80\x81", "\xE2\x80\x82", "\xE2\x80\x83",
     "\xE2\x80\x84", "\xE2\x80\x85", "\xE2\x80\x86", "\xE2\x80\x87", "\xE2\x80\x88", "\xE2\x80\x89",
     "\xE2\x80\x8A", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F"});
constexpr std::string_view kIdeographicSpace = "\xE3\x80\x80";

// Tab, line feed, vertical tab, form feed and carriage return are the consecutive bytes
// 0x09..0x0D.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool is_wide_space(std::string_view sequence) {
  return sequence == kIdeographicSpace ||
         std::find(kWideSpaces.begin(), kWideSpaces.end(), sequence) != kWideSpaces.end();
}

// Length of the white space character that begins `text`, or 0.
std::size_t leading_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.front())) return 1;
  // Two-byte candidates are tried before three-byte ones. No entry is a prefix of another, so the
  // order cannot change the answer.
  for (std::size_t length : {std::size_t{2}, std::size_t{3}})
    if (text.size() >= length && is_wide_space(text.substr(0, length))) return length;
  return 0;
}

// Length of the white space character that ends `text`, or 0.
std::size_t trailing_space(std::string_view text) {
  if (text.empty()) return 0;
  if (is_ascii_space(text.back())) return 1;
  for (std::size_t length : {std::size_t{2}, std::size_t{3}})
    if (text.size() >= length && is_wide_space(text.substr(text.size() - length))) return length;
  return 0;
}

}  // namespace

std::string_view trim_unicode_space(std::string_view text) {
  while (std::size_t n = leading_space(text)) text.remove_prefix(n);
  while (std::size_t n = trailing_space(text)) text.remove_suffix(n);
  return text;
}

}  // namespace vandu
