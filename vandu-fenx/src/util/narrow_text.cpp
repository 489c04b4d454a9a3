/*
 * Finds where ASCII runs end, and maps offsets both ways between a narrowed text and its source,
 * using the sorted wide_at, wide_start and shift tables that NarrowText::of fills; each lookup
 * halves a table.
 */
#include "util/narrow_text.h"

#include <algorithm>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

// ASCII stretches, which texts of Latin script are nearly all, are passed
// thirty-two bytes at a time.
size_t next_wide_byte(std::string_view text, size_t i) {
#ifdef __SSE2__
  constexpr size_t kBlock = 16;
  // A break leaves i at the start of the 32-byte block holding a high bit, which the finer loops
  // below then locate.
  for (; i + 2 * kBlock <= text.size(); i += 2 * kBlock) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i + kBlock));
    if (_mm_movemask_epi8(_mm_or_si128(first, second)) != 0) break;
  }
#endif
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
  // The shift of the last wide character below index; for "é!" (wide_at {0}, shift {1}) index 1
  // gives 1 + 1 = 2.
  return index + (before == 0 ? 0 : shift[before - 1]);
}

size_t NarrowText::narrow_offset(size_t offset) const {
  // The characters outside ASCII that start before the offset.
  const size_t before = static_cast<size_t>(std::lower_bound(wide_start.begin(), wide_start.end(), offset) -
                                            wide_start.begin());
  if (before == 0) return offset;
  const size_t last = before - 1;
  const size_t last_end = wide_at[last] + 1 + shift[last];
  // For "é!", offset 1 lies inside é (last_end 2), so it maps to narrowed byte 1.
  if (offset < last_end) return wide_at[last] + 1;  // inside that character
  return offset - shift[last];
}

}  // namespace fenx
