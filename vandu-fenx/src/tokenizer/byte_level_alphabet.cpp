/*
 * Builds, once, a two-way table between the 256 byte values and UTF-8 characters, then converts
 * byte strings into that alphabet and back by lookup.
 */
#include "byte_level_alphabet.h"

#include <array>

#include "unicode_chars.h"

namespace fenx::tok {

namespace {
struct Alphabet {
  std::array<std::string, 256> encoded;
  std::array<int, 512> decoded;  // code point -> byte, or -1

  Alphabet() {
    decoded.fill(-1);
    // Printable Latin-1 bytes stand for themselves; the rest take the code
    // points from 256 upwards, in byte order.
    auto printable = [](int b) {
      return (b >= 0x21 && b <= 0x7E) || (b >= 0xA1 && b <= 0xAC) || (b >= 0xAE);
    };
    // Each non-printable byte takes the next code point in turn. Bytes 0x00 to 0x20 are the first
    // 33 of them, so 0x00 gets 256 and 0x20 gets 288. All 68 such bytes end below 324, inside the
    // 512 entries of decoded.
    int next = 256;
    for (int b = 0; b < 256; ++b) {
      int cp = printable(b) ? b : next++;
      append_utf8(encoded[static_cast<size_t>(b)], static_cast<char32_t>(cp));
      decoded[static_cast<size_t>(cp)] = b;
    }
  }
};

const Alphabet& alphabet() {
  // Built on the first call and then shared by both conversions.
  static const Alphabet table;
  return table;
}
}  // namespace

std::string bytes_to_alphabet(std::string_view bytes) {
  const Alphabet& a = alphabet();
  std::string out;
  out.reserve(bytes.size() * 2);
  for (unsigned char b : bytes) out += a.encoded[b];
  return out;
}

std::string alphabet_to_bytes(std::string_view text) {
  const Alphabet& a = alphabet();
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    size_t at = i;
    char32_t c = next_char(text, i);
    if (c < a.decoded.size() && a.decoded[c] >= 0) {
      out += static_cast<char>(a.decoded[c]);
    } else {
      out.append(text, at, i - at);
    }
  }
  return out;
}

}  // namespace fenx::tok
