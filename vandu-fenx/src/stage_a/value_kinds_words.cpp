#include "stage_a/value_kinds_words.h"

#include <cstdint>

namespace fenx {

std::string fold_case(std::string_view text) {
  std::string folded(text);
  for (size_t i = 0; i < folded.size(); ++i) {
    auto byte = [&](size_t k) { return static_cast<uint8_t>(folded[k]); };
    const uint8_t b = byte(i);
    if (b >= 'A' && b <= 'Z') {
      folded[i] = static_cast<char>(b - 'A' + 'a');
      continue;
    }
    if (i + 1 >= folded.size() || (byte(i + 1) & 0xC0) != 0x80) continue;
    const uint8_t next = byte(i + 1);
    // U+00C0-U+00DE but U+00D7 (the multiplication sign): +0x20.
    if (b == 0xC3 && next >= 0x80 && next <= 0x9E && next != 0x97) {
      folded[i + 1] = static_cast<char>(next + 0x20);
    } else if (b == 0xCE && next >= 0x91 && next <= 0x9F) {  // Greek Alpha to Omicron
      folded[i + 1] = static_cast<char>(next + 0x20);
    } else if (b == 0xCE && next >= 0xA0 && next <= 0xA9 && next != 0xA2) {  // Pi to Omega
      folded[i] = static_cast<char>(0xCF);
      folded[i + 1] = static_cast<char>(next - 0x20);
    } else if (b == 0xD0 && next >= 0x90 && next <= 0x9F) {  // Cyrillic A to Pe
      folded[i + 1] = static_cast<char>(next + 0x20);
    } else if (b == 0xD0 && next >= 0xA0 && next <= 0xAF) {  // Er to Ya
      folded[i] = static_cast<char>(0xD1);
      folded[i + 1] = static_cast<char>(next - 0x20);
    } else if (b == 0xD0 && next >= 0x80 && next <= 0x8F) {  // Io, Ukrainian Ie, Yi and the others
      folded[i] = static_cast<char>(0xD1);
      folded[i + 1] = static_cast<char>(next + 0x10);
    }
    ++i;
  }
  return folded;
}

}  // namespace fenx
