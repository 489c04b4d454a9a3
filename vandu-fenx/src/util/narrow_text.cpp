#include "util/narrow_text.h"

#include <algorithm>
#include <cstring>

namespace fenx {

namespace {

bool is_continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// which is what the engine takes for valid.
DecodedChar decode_wide_char(std::string_view text, size_t i) {
  const size_t left = text.size() - i;
  const auto b0 = static_cast<unsigned char>(text[i]);
  auto at = [&](size_t k) { return static_cast<unsigned char>(text[i + k]); };
  if (b0 >= 0xC2 && b0 <= 0xDF && left >= 2 && is_continuation(at(1))) {
    return {static_cast<char32_t>(((b0 & 0x1F) << 6) | (at(1) & 0x3F)), 2};
  }
  if (b0 >= 0xE0 && b0 <= 0xEF && left >= 3 && is_continuation(at(1)) && is_continuation(at(2))) {
    const char32_t c = static_cast<char32_t>(((b0 & 0x0F) << 12) | ((at(1) & 0x3F) << 6) | (at(2) & 0x3F));
    if (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF)) return {};
    return {c, 3};
  }
  if (b0 >= 0xF0 && b0 <= 0xF4 && left >= 4 && is_continuation(at(1)) && is_continuation(at(2)) &&
      is_continuation(at(3))) {
    const char32_t c = static_cast<char32_t>(((b0 & 0x07) << 18) | ((at(1) & 0x3F) << 12) |
                                             ((at(2) & 0x3F) << 6) | (at(3) & 0x3F));
    if (c < 0x10000 || c > 0x10FFFF) return {};
    return {c, 4};
  }
  return {};
}

size_t next_wide_byte(std::string_view text, size_t i) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    if ((word & kHighBits) != 0) break;
  }
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  return i;
}

size_t NarrowText::text_offset(size_t index) const {
  const size_t before =
      static_cast<size_t>(std::lower_bound(wide_at.begin(), wide_at.end(), index) - wide_at.begin());
  return index + (before == 0 ? 0 : shift[before - 1]);
}

size_t NarrowText::narrow_offset(size_t offset) const {
  // The characters outside ASCII that start before the offset.
  const size_t before = static_cast<size_t>(std::lower_bound(wide_start.begin(), wide_start.end(), offset) -
                                            wide_start.begin());
  if (before == 0) return offset;
  const size_t last = before - 1;
  const size_t last_end = wide_at[last] + 1 + shift[last];
  if (offset < last_end) return wide_at[last] + 1;  // inside that character
  return offset - shift[last];
}

}  // namespace fenx
