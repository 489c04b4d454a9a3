#include "stage_a/trim.h"

#include <cstdint>

#include "util/unicode_space.h"

namespace fenx {

namespace {
constexpr char32_t kNotAScalar = 0xFFFFFFFF;
constexpr size_t kMaxSequence = 4;

// What a text's ends may hold that is not its content.
bool is_edge_filler(char32_t c) { return is_unicode_space(c) || is_invisible_format(c); }
}  // namespace

size_t decode_utf8_at(std::string_view text, size_t i, char32_t& out) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = b(i);
  size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  out = kNotAScalar;
  if (len == 0 || i + len > text.size()) return 1;
  char32_t value = len == 1 ? lead : lead & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((b(i + k) & 0xC0) != 0x80) return 1;
    value = (value << 6) | (b(i + k) & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (value < kMin[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 1;
  out = value;
  return len;
}

std::string_view trim_text(std::string_view text) {
  // A printable ASCII byte is neither white space nor anything else that is
  // trimmed: a text (most often a line) that both begins and ends with one
  // is left as it is without a decoding call.
  auto printable_ascii = [](char c) {
    return static_cast<uint8_t>(c) > ' ' && static_cast<uint8_t>(c) < 0x7F;
  };
  if (!text.empty() && printable_ascii(text.front()) && printable_ascii(text.back())) return text;
  // ASCII white space (an indent, a line's end) is passed over a byte at a
  // time; the decoding goes on from the first other byte.
  auto ascii_space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  size_t start = 0;
  while (start < text.size() && ascii_space(text[start])) ++start;
  while (start < text.size()) {
    char32_t c;
    size_t n = decode_utf8_at(text, start, c);
    if (c == kNotAScalar || !is_edge_filler(c)) break;
    start += n;
  }
  size_t end = text.size();
  while (end > start && ascii_space(text[end - 1])) --end;
  while (end > start) {
    // The last character begins at most four bytes back.
    size_t back = end - 1;
    while (back > start && end - back < kMaxSequence && (static_cast<uint8_t>(text[back]) & 0xC0) == 0x80)
      --back;
    char32_t c;
    size_t n = decode_utf8_at(text, back, c);
    if (c == kNotAScalar || back + n != end || !is_edge_filler(c)) break;
    end = back;
  }
  return text.substr(start, end - start);
}

}  // namespace fenx
