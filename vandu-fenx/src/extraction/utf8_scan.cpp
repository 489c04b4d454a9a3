/*
 * Strict UTF-8 decoding and a streaming check. decode_utf8 accepts only shortest-form scalar
 * values. utf8_floor moves a cut position back to a lead byte. Utf8Stream::feed checks pieces in
 * order, holding a character cut by a piece's end in carry_ until the next piece completes it.
 * finish reports whether a character was left incomplete, and resets.
 */
#include "extraction/utf8_scan.h"

#include <cstdint>

namespace fenx {

size_t decode_utf8(std::string_view text, size_t i, char32_t& out) {
  if (i >= text.size()) return 0;
  auto byte = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
  uint8_t lead = byte(i);
  // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4.
  // Continuation bytes and F8 to FF give 0.
  size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
  if (len == 0 || i + len > text.size()) return 0;
  if (len == 1) {
    out = lead;
    return 1;
  }
  // Keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for four.
  char32_t value = lead & (0x7F >> len);
  for (size_t k = 1; k < len; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    value = (value << 6) | (byte(i + k) & 0x3F);
  }
  static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
  // This rejects overlong forms (C0 80 decodes to 0, below 0x80), values past 0x10FFFF (F4 90 80
  // 80) and surrogates (ED A0 80).
  if (value < kShortest[len] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  out = value;
  return len;
}

size_t utf8_floor(std::string_view text, size_t pos) {
  if (pos >= text.size()) return text.size();
  // A character is at most four bytes: at most three continuation bytes to
  // step back over.
  for (size_t back = 0; back < 3 && pos > 0 && (static_cast<uint8_t>(text[pos]) & 0xC0) == 0x80; ++back)
    --pos;
  return pos;
}

namespace {

// Bytes of the character that `lead` starts; 0 for a byte that cannot start one.
size_t sequence_length(uint8_t lead) {
  return lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 0;
}

}  // namespace

bool Utf8Stream::feed(std::string_view piece) {
  size_t i = 0;
  if (!carry_.empty()) {
    // carry_ starts with a valid multi-byte lead and is shorter than that lead's sequence, so
    // `need` is at least 1.
    const size_t need = sequence_length(static_cast<uint8_t>(carry_[0])) - carry_.size();
    const size_t take = need < piece.size() ? need : piece.size();
    carry_.append(piece.substr(0, take));
    i = take;
    // A piece too short to finish the character: the bytes so far must be continuations, and the
    // stream waits. Example: carry E2 and piece 82 give need 2 and take 1.
    if (take < need) {
      for (size_t k = 1; k < carry_.size(); ++k)
        if ((static_cast<uint8_t>(carry_[k]) & 0xC0) != 0x80) return false;
      return true;
    }
    char32_t c = 0;
    if (decode_utf8(carry_, 0, c) != carry_.size()) return false;
    carry_.clear();
  }
  while (i < piece.size()) {
    // ASCII is passed over without decoding.
    if (static_cast<uint8_t>(piece[i]) < 0x80) {
      ++i;
      continue;
    }
    char32_t c = 0;
    const size_t len = decode_utf8(piece, i, c);
    if (len != 0) {
      i += len;
      continue;
    }
    const size_t expected = sequence_length(static_cast<uint8_t>(piece[i]));
    // A failed decode is a cut character only when the lead is valid and its sequence runs past
    // the piece's end. The tail's checks for overlong forms and range wait until the piece that
    // completes it.
    if (expected == 0 || i + expected <= piece.size()) return false;
    for (size_t k = i + 1; k < piece.size(); ++k)
      if ((static_cast<uint8_t>(piece[k]) & 0xC0) != 0x80) return false;
    carry_.assign(piece.substr(i));
    return true;
  }
  return true;
}

bool Utf8Stream::finish() {
  const bool whole = carry_.empty();
  carry_.clear();
  return whole;
}

}  // namespace fenx
