#include "util/unicode_space.h"

#include <cstdint>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace fenx {

namespace {
// Decodes one scalar at text[i]; returns its length or 0 when invalid.
size_t decode(std::string_view text, size_t i, char32_t& out) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t c = b(i);
  size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  if (len == 1) {
    out = c;
    return 1;
  }
  char32_t v = c & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    v = (v << 6) | (b(i + k) & 0x3F);
  }
  static const char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return 0;
  out = v;
  return len;
}
}  // namespace

// The well-formed sequences of Unicode's table 3-7, byte by byte: what
// decode() accepts (no overlong forms, no surrogates, nothing above
// U+10FFFF), without assembling the code point. Structured texts ask it of
// every string, and texts of other scripts are nearly all such sequences.
bool is_valid_utf8(std::string_view text) {
  constexpr uint64_t kHighBits = 0x8080808080808080ull;
  const auto* p = reinterpret_cast<const uint8_t*>(text.data());
  const size_t n = text.size();
  auto continues = [&](size_t k, uint8_t lo = 0x80, uint8_t hi = 0xBF) { return p[k] >= lo && p[k] <= hi; };
  size_t i = 0;
  while (i < n) {
    const uint8_t lead = p[i];
    if (lead < 0x80) {
      // Runs of ASCII, which most texts are made of, are passed sixteen (or
      // eight) bytes at a time.
#ifdef __SSE2__
      for (; i + 16 <= n; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        if (_mm_movemask_epi8(block) != 0) break;
      }
#endif
      for (uint64_t word; i + sizeof word <= n; i += sizeof word) {
        std::memcpy(&word, p + i, sizeof word);
        if ((word & kHighBits) != 0) break;
      }
      while (i < n && p[i] < 0x80) ++i;
      continue;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
      if (i + 1 >= n || !continues(i + 1)) return false;
      i += 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      const uint8_t lo = lead == 0xE0 ? 0xA0 : 0x80;
      const uint8_t hi = lead == 0xED ? 0x9F : 0xBF;
      if (i + 2 >= n || !continues(i + 1, lo, hi) || !continues(i + 2)) return false;
      i += 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      const uint8_t lo = lead == 0xF0 ? 0x90 : 0x80;
      const uint8_t hi = lead == 0xF4 ? 0x8F : 0xBF;
      if (i + 3 >= n || !continues(i + 1, lo, hi) || !continues(i + 2) || !continues(i + 3)) return false;
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

bool is_unicode_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_invisible_format(char32_t c) {
  return c == 0xAD || c == 0x61C || c == 0x180E || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x202A && c <= 0x202E) || (c >= 0x2060 && c <= 0x2064) || (c >= 0x2066 && c <= 0x206F) ||
         c == 0xFEFF;
}

std::string_view trim_unicode_space(std::string_view text) {
  if (!is_valid_utf8(text)) return text;
  size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    size_t n = decode(text, start, c);
    if (!is_unicode_space(c)) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start) {
    size_t back = end - 1;
    while (back > start && (static_cast<uint8_t>(text[back]) & 0xC0) == 0x80) --back;
    char32_t c;
    decode(text, back, c);
    if (!is_unicode_space(c)) break;
    end = back;
  }
  return text.substr(start, end - start);
}

std::string_view trim_unicode_space_start(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    char32_t c;
    size_t n = decode(text, start, c);
    if (n == 0 || !is_unicode_space(c)) break;
    start += n;
  }
  return text.substr(start);
}

namespace {
// Length of the longest prefix of text[i..] that could start a valid
// sequence but does not complete one (at least 1).
size_t invalid_subpart_length(std::string_view text, size_t i) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t c = b(i);
  size_t len = (c >= 0xC2 && c <= 0xDF) ? 2 : (c >= 0xE0 && c <= 0xEF) ? 3 : (c >= 0xF0 && c <= 0xF4) ? 4 : 1;
  if (len == 1 || i + 1 >= text.size()) return 1;
  uint8_t lo = 0x80, hi = 0xBF;
  if (c == 0xE0) lo = 0xA0;
  if (c == 0xED) hi = 0x9F;
  if (c == 0xF0) lo = 0x90;
  if (c == 0xF4) hi = 0x8F;
  size_t k = 1;
  if (b(i + 1) < lo || b(i + 1) > hi) return 1;
  ++k;
  while (k < len && i + k < text.size() && (b(i + k) & 0xC0) == 0x80) ++k;
  return k;
}
}  // namespace

std::string decode_utf8_lossy(std::string_view bytes) {
  // Most texts are UTF-8 already: one check and one copy.
  if (is_valid_utf8(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  size_t i = 0;
  while (i < bytes.size()) {
    char32_t c;
    size_t n = decode(bytes, i, c);
    if (n > 0) {
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      out += "\uFFFD";
      i += invalid_subpart_length(bytes, i);
    }
  }
  return out;
}

bool is_blank(std::string_view text) { return trim_unicode_space(text).empty(); }

size_t scalar_count(std::string_view text) {
  size_t n = 0;
  for (char c : text)
    if ((static_cast<uint8_t>(c) & 0xC0) != 0x80) ++n;
  return n;
}

std::string_view first_scalars(std::string_view text, size_t n) {
  size_t i = 0;
  for (; i < text.size(); ++i) {
    if ((static_cast<uint8_t>(text[i]) & 0xC0) != 0x80) {
      if (n == 0) break;
      --n;
    }
  }
  return text.substr(0, i);
}

}  // namespace fenx
