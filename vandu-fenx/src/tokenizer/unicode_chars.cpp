/*
 * Classifies single characters for the tokenizer and encodes, decodes and repairs UTF-8. ASCII is
 * answered by fixed ranges, everything else by utf8proc's general category. repair_utf8 produces
 * the valid UTF-8 that next_char, utf8_length and count_chars take without checking.
 */
#include "unicode_chars.h"

#include <utf8proc.h>

namespace fenx::tok {

namespace {
utf8proc_category_t category(char32_t c) { return utf8proc_category(static_cast<utf8proc_int32_t>(c)); }

constexpr char32_t kReplacement = 0xFFFD;
// The one unconditional multi-character lower-case mapping in Unicode.
constexpr char32_t kCapitalIWithDot = 0x130;
}  // namespace

// Only the top bits are tested: 110xxxxx gives 2, 1110xxxx gives 3, and any other byte at or above
// 0x80 gives 4.
size_t utf8_length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead >> 5) == 6) return 2;
  if ((lead >> 4) == 14) return 3;
  return 4;
}

char32_t next_char(std::string_view text, size_t& i) {
  auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  unsigned char c = b(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  size_t len = utf8_length(c);
  // The lead byte keeps its low 7 - len bits: for "é", C3 A9, v starts at 0x03 and becomes (0x03
  // << 6) | 0x29 = 0xE9.
  char32_t v = c & (0x7F >> len);
  for (size_t k = 1; k < len && i + k < text.size(); ++k) v = (v << 6) | (b(i + k) & 0x3F);
  i += len;
  return v;
}

void append_utf8(std::string& out, char32_t cp) {
  // Below 0x80 takes one byte, below 0x800 two, below 0x10000 three, otherwise four; each
  // continuation byte carries six bits under a 10 prefix.
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string repair_utf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    // Bounds of the second byte per lead byte exclude overlong forms and
    // surrogates, so a maximal invalid prefix is found byte by byte.
    size_t len = 0;
    // lo and hi bound the second byte only: E0 needs A0 or above, ED at most 9F, F0 at least 90,
    // and F4 at most 8F, which keeps results at or below U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    }
    // Stray continuation bytes, C0, C1 and F5 and above can never start a valid sequence, so each
    // one becomes its own replacement character.
    if (len == 0) {
      append_utf8(out, kReplacement);
      ++i;
      continue;
    }
    size_t k = 1;
    for (; k < len && i + k < s.size(); ++k) {
      unsigned char n = static_cast<unsigned char>(s[i + k]);
      if (k == 1 ? (n < lo || n > hi) : (n < 0x80 || n > 0xBF)) break;
    }
    if (k == len) {
      out.append(s.substr(i, len));
    } else {
      append_utf8(out, kReplacement);
    }
    // Advancing by k rather than len leaves the offending byte for the next round: E2 82 41 gives
    // k = 2, one U+FFFD, then "A" is copied.
    i += k;
  }
  return out;
}

size_t count_chars(std::string_view text) {
  size_t n = 0;
  // Counts every byte that is not a continuation byte (10xxxxxx), so the two bytes of "é" count
  // once; this holds only for valid UTF-8.
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

bool is_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_punctuation(char32_t c) {
  // These four ranges are every printable ASCII character that is not a letter or digit, so "$",
  // "+" and "^" count here despite their S* category.
  if (c < 0x80)
    return (c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126);
  switch (category(c)) {
    case UTF8PROC_CATEGORY_PC:
    case UTF8PROC_CATEGORY_PD:
    case UTF8PROC_CATEGORY_PS:
    case UTF8PROC_CATEGORY_PE:
    case UTF8PROC_CATEGORY_PI:
    case UTF8PROC_CATEGORY_PF:
    case UTF8PROC_CATEGORY_PO:
      return true;
    default:
      return false;
  }
}

bool is_control(char32_t c) {
  // Tab, line feed and carriage return are category Cc, so they must be excluded before the
  // category test.
  if (c == '\t' || c == '\n' || c == '\r') return false;
  switch (category(c)) {
    case UTF8PROC_CATEGORY_CC:
    case UTF8PROC_CATEGORY_CF:
    case UTF8PROC_CATEGORY_CS:
    case UTF8PROC_CATEGORY_CO:
      return true;
    default:
      return false;
  }
}

bool is_cjk_ideograph(char32_t c) {
  return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x20000 && c <= 0x2A6DF) ||
         (c >= 0x2A700 && c <= 0x2B73F) || (c >= 0x2B740 && c <= 0x2B81F) || (c >= 0x2B920 && c <= 0x2CEAF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0x2F800 && c <= 0x2FA1F);
}

bool is_numeric(char32_t c) {
  auto k = category(c);
  return k == UTF8PROC_CATEGORY_ND || k == UTF8PROC_CATEGORY_NL || k == UTF8PROC_CATEGORY_NO;
}

namespace {
// Symbols that carry the Alphabetic property (circled and squared letters).
bool is_alphabetic_symbol(char32_t c) {
  return (c >= 0x24B6 && c <= 0x24E9) || (c >= 0x1F130 && c <= 0x1F149) || (c >= 0x1F150 && c <= 0x1F169) ||
         (c >= 0x1F170 && c <= 0x1F189);
}

bool is_alphabetic(char32_t c) {
  switch (category(c)) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_NL:
      return true;
    default:
      return is_alphabetic_symbol(c);
  }
}
}  // namespace

bool is_alphanumeric(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return is_alphabetic(c) || is_numeric(c);
}

bool is_word_char(char32_t c) {
  if (c < 0x80) return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
  if (c == 0x200C || c == 0x200D) return true;
  switch (category(c)) {
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    // Among numbers only decimal digits (Nd) count here, unlike is_alphanumeric, which also takes
    // No; Nl comes in through is_alphabetic.
    case UTF8PROC_CATEGORY_ND:
    case UTF8PROC_CATEGORY_PC:
      return true;
    default:
      return is_alphabetic(c);
  }
}

bool is_nonspacing_mark(char32_t c) { return category(c) == UTF8PROC_CATEGORY_MN; }

bool is_mark(char32_t c) {
  auto k = category(c);
  return k == UTF8PROC_CATEGORY_MN || k == UTF8PROC_CATEGORY_MC || k == UTF8PROC_CATEGORY_ME;
}

void append_lowercase(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return;
  }
  // utf8proc_tolower returns a single code point, so the mapping that needs two, "i" followed by
  // U+0307, is written by hand.
  if (c == kCapitalIWithDot) {
    out += 'i';
    append_utf8(out, 0x307);
    return;
  }
  append_utf8(out, static_cast<char32_t>(utf8proc_tolower(static_cast<utf8proc_int32_t>(c))));
}

}  // namespace fenx::tok
