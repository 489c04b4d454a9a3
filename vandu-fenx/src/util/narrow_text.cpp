#include "util/narrow_text.h"

#include <algorithm>
#include <cstring>

namespace fenx {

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
