#pragma once
// Where the bytes of a JSON string that need no escape end, for the reader
// (which decodes runs of them between escapes) and the writer (which copies
// them between the bytes it must escape).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx::json_scan {

// The bytes a scan of a string stops at: a run of plain string bytes ends
// at a quote, a backslash or a control character; the end of a string is
// searched for at quotes and control characters only.
enum class Stops { run_end, string_end };

template <Stops kStops>
inline bool is_stop(unsigned char c) {
  return c == '"' || c < 0x20 || (kStops == Stops::run_end && c == '\\');
}

// Whether any of eight bytes is a stop. Exact: the tricks below flag a word
// only when one of its bytes is such a byte.
template <Stops kStops>
inline bool holds_stop(uint64_t word) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  auto has_zero = [&](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  const bool control = ((word - kOnes * 0x20) & ~word & kHighs) != 0;
  return control || has_zero(word ^ (kOnes * '"')) ||
         (kStops == Stops::run_end && has_zero(word ^ (kOnes * '\\')));
}

// The block a string's bytes are scanned (and copied) in; the room a decoded
// string needs beyond its own length.
constexpr size_t kStringBlock = 16;

// Where the first stop at or after `from` stands, or the end of the text.
// Long texts are mostly plain bytes, passed sixteen (or eight) at a time.
// With `copy_to`, the bytes before the stop are copied there too; whole
// blocks are copied as they are scanned, so it needs kStringBlock bytes of
// room past them.
template <Stops kStops>
inline size_t stop_from(std::string_view text, size_t from, char* copy_to = nullptr) {
  size_t i = from;
#ifdef __SSE2__
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i last_control = _mm_set1_epi8(0x1F);
  for (; i + kStringBlock <= text.size(); i += kStringBlock) {
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + i));
    if (copy_to != nullptr) _mm_storeu_si128(reinterpret_cast<__m128i*>(copy_to + (i - from)), block);
    // A byte is a control character where its unsigned maximum with 0x1F is 0x1F.
    __m128i stops = _mm_or_si128(_mm_cmpeq_epi8(_mm_max_epu8(block, last_control), last_control),
                                 _mm_cmpeq_epi8(block, quote));
    if constexpr (kStops == Stops::run_end) stops = _mm_or_si128(stops, _mm_cmpeq_epi8(block, backslash));
    if (const auto mask = static_cast<unsigned>(_mm_movemask_epi8(stops)); mask != 0)
      return i + static_cast<size_t>(__builtin_ctz(mask));
  }
#endif
  const size_t tail = i;
  for (uint64_t word; i + sizeof word <= text.size(); i += sizeof word) {
    std::memcpy(&word, text.data() + i, sizeof word);
    if (holds_stop<kStops>(word)) break;
  }
  while (i < text.size() && !is_stop<kStops>(static_cast<unsigned char>(text[i]))) ++i;
  if (copy_to != nullptr) std::memcpy(copy_to + (tail - from), text.data() + tail, i - tail);
  return i;
}

// Where the run of plain string bytes from `from` ends.
inline size_t string_stop_from(std::string_view text, size_t from) {
  return stop_from<Stops::run_end>(text, from);
}

}  // namespace fenx::json_scan
