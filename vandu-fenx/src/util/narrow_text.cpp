#include "util/narrow_text.h"

#include <algorithm>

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

size_t NarrowText::narrow_offset(size_t offset) const {
  return static_cast<size_t>(std::lower_bound(offsets.begin(), offsets.end(), offset) - offsets.begin());
}

}  // namespace fenx
