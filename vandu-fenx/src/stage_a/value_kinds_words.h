#pragma once
// Helpers of the value kinds that read words in many languages: the words
// are written in lower case, and the text's capitals of the Latin, Greek and
// Cyrillic alphabets are made small to compare with them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

// The text with the capitals of ASCII, Latin-1, Greek and basic Cyrillic
// made small. Each small letter is as long in UTF-8 as its capital, so
// offsets into the copy are offsets into the text.
std::string fold_case(std::string_view text);

// The length in bytes of the longest of a table's words.
template <size_t N>
constexpr size_t longest_word(const std::string_view (&words)[N]) {
  size_t longest = 0;
  for (std::string_view word : words) longest = word.size() > longest ? word.size() : longest;
  return longest;
}

// Where the next ASCII digit at or after `from` stands, or the text's size;
// many bytes at a time, since most texts hold few digits. Inline: it is
// called once for each run of digits.
inline size_t find_ascii_digit(std::string_view text, size_t from) {
  size_t i = from;
#ifdef __SSE2__
  // Sixteen bytes at a time: a digit is above '/' and below ':' as a signed
  // byte (bytes above ASCII are negative).
  constexpr size_t kBlock = 16;
  const __m128i below_zero = _mm_set1_epi8('0' - 1);
  const __m128i above_nine = _mm_set1_epi8('9' + 1);
  for (; i + kBlock <= text.size(); i += kBlock) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    const __m128i digits =
        _mm_and_si128(_mm_cmpgt_epi8(bytes, below_zero), _mm_cmplt_epi8(bytes, above_nine));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(digits));
    if (mask != 0) return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  // Added to a byte below 0x80, these set its high bit from 0x3A and from
  // 0x30 on; a byte with its own high bit set is no digit.
  constexpr uint64_t kFromColon = 0x4646464646464646ull;
  constexpr uint64_t kFromZero = 0x5050505050505050ull;
  for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
    uint64_t word;
    std::memcpy(&word, text.data() + i, sizeof word);
    const uint64_t low = word & kLow7;
    const uint64_t digits = (low + kFromZero) & ~(low + kFromColon) & ~word & kHigh;
    if (digits != 0) {
      // The lowest byte of the word comes first in the text on a
      // little-endian machine; find it bytewise to stay independent of that.
      for (size_t k = 0; k < sizeof(uint64_t); ++k)
        if (text[i + k] >= '0' && text[i + k] <= '9') return i + k;
    }
  }
  for (; i < text.size(); ++i)
    if (text[i] >= '0' && text[i] <= '9') return i;
  return text.size();
}

}  // namespace fenx
