#include "util/terminal_text.h"

#include <utf8proc.h>

#include "util/code_ranges.h"
#include "util/text.h"

namespace vandu {
namespace {

constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;
constexpr unsigned char kC1Utf8Lead = 0xC2;  // U+0080..U+009F are 0xC2 then the code
constexpr char kHexDigits[] = "0123456789abcdef";

// Characters that print as nothing or reorder what follows them, so that
// "\u202egpj.exe" reads as "exe.jpg", by their Unicode properties: the
// format characters (Cf: bidirectional controls, zero-width and invisible
// ones, the byte order mark, tag characters, interlinear annotation, the
// deprecated format characters), the line and paragraph separators, and
// every other default-ignorable code point (fillers that print blank, the
// combining grapheme joiner, reserved ones). Two kinds are left where they
// do their work: a joiner (U+200C, U+200D) between two emoji or between two
// letters of a script beyond Latin, Greek and Cyrillic (Persian, Indic
// scripts), and a variation selector right after the character it selects
// a form of; elsewhere (a joiner inside a Latin word, a run of selectors
// hiding data after one character) they are shown too.
constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
// Scripts below this one (Latin, Greek, Cyrillic, Armenian) never need a joiner.
constexpr char32_t kFirstJoiningScript = 0x0590;

constexpr CodeRange kVariationSelectors[] = {
    {0x180B, 0x180D}, {0x180F, 0x180F}, {0xFE00, 0xFE0F}, {0xE0100, 0xE01EF}};

const utf8proc_property_t& property(char32_t code) {
  return *utf8proc_get_property(static_cast<utf8proc_int32_t>(code));
}

// Unassigned code points that Unicode reserves as default-ignorable, so
// that a character assigned there later is invisible too.
constexpr CodeRange kReservedIgnorable[] = {{0x2065, 0x2065},   {0xFFF0, 0xFFF8},   {0xE0000, 0xE0000},
                                            {0xE0002, 0xE001F}, {0xE0080, 0xE00FF}, {0xE01F0, 0xE0FFF}};

bool is_format_or_ignorable(char32_t code) {
  const utf8proc_property_t& p = property(code);
  return p.category == UTF8PROC_CATEGORY_CF || p.category == UTF8PROC_CATEGORY_ZL ||
         p.category == UTF8PROC_CATEGORY_ZP || p.ignorable ||
         (p.category == UTF8PROC_CATEGORY_CN && in_ranges(code, kReservedIgnorable));
}

bool is_emoji(char32_t code) {
  const int bound = property(code).boundclass;
  return bound == UTF8PROC_BOUNDCLASS_EXTENDED_PICTOGRAPHIC || bound == UTF8PROC_BOUNDCLASS_E_ZWG ||
         bound == UTF8PROC_BOUNDCLASS_E_BASE || bound == UTF8PROC_BOUNDCLASS_E_BASE_GAZ ||
         bound == UTF8PROC_BOUNDCLASS_GLUE_AFTER_ZWJ || bound == UTF8PROC_BOUNDCLASS_E_MODIFIER ||
         in_ranges(code, kVariationSelectors);
}

bool is_joining_letter(char32_t code) {
  if (code < kFirstJoiningScript) return false;
  const utf8proc_category_t category = utf8proc_category(static_cast<utf8proc_int32_t>(code));
  return category >= UTF8PROC_CATEGORY_LU && category <= UTF8PROC_CATEGORY_ME;  // letters and marks
}

// The characters on either side of the one being judged; 0 at an end of
// the text, or where a byte that is no UTF-8 stands.
struct Neighbours {
  char32_t before = 0;
  char32_t after = 0;
};

bool is_invisible(char32_t code, Neighbours around) {
  if (code == kZeroWidthJoiner || code == kZeroWidthNonJoiner) {
    const bool emoji = code == kZeroWidthJoiner && is_emoji(around.before) && is_emoji(around.after);
    return !(emoji || (is_joining_letter(around.before) && is_joining_letter(around.after)));
  }
  if (in_ranges(code, kVariationSelectors))
    return around.before == 0 || in_ranges(around.before, kVariationSelectors) ||
           is_format_or_ignorable(around.before) || around.before < 0x20;
  return is_format_or_ignorable(code);
}

// "\u" and four hexadecimal digits, or "\U" and eight past U+FFFF.
std::string visible_code(char32_t code) {
  const int digits = code > 0xFFFF ? 8 : 4;
  std::string out = digits == 8 ? "\\U" : "\\u";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0xF];
  return out;
}

// The scalar value of a well-formed sequence of `length` (2 to 4) bytes.
char32_t decode(std::string_view bytes) {
  static constexpr unsigned char kLeadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(bytes[0]) & kLeadMasks[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i)
    code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return code;
}

// The character at text[i], or 0 when no well-formed one starts there.
char32_t code_at(std::string_view text, std::size_t i) {
  const std::size_t length = i < text.size() ? utf8_sequence_length(text, i) : 0;
  if (length == 0) return 0;
  if (length == 1) return static_cast<unsigned char>(text[i]);
  return decode(text.substr(i, length));
}

// The character that ends just before text[i], or 0.
char32_t code_before(std::string_view text, std::size_t i) {
  std::size_t start = i;
  while (start > 0 && i - start < 4) {
    --start;
    if ((static_cast<unsigned char>(text[start]) & 0xC0) != 0x80) break;
  }
  if (start == i) return 0;
  return utf8_sequence_length(text, start) == i - start ? code_at(text, start) : 0;
}

bool is_c0_or_del(unsigned char byte) { return byte < 0x20 || byte == kDel; }
bool is_c1(unsigned char code) { return code >= kC1First && code <= kC1Last; }

std::string visible(unsigned char code) {
  return std::string("\\x") + kHexDigits[code >> 4] + kHexDigits[code & 0xF];
}

// Tab, line feed, and a carriage return that ends a line with the line feed after it.
bool keeps_body_layout(std::string_view text, std::size_t i) {
  const char c = text[i];
  return c == '\t' || c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n');
}

std::string made_safe(std::string_view text, bool body) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    if (length == 1) {
      const bool shown = is_c0_or_del(byte) && !(body && keeps_body_layout(text, i));
      out += shown ? visible(byte) : std::string(1, text[i]);
    } else if (length == 2 && byte == kC1Utf8Lead && is_c1(static_cast<unsigned char>(text[i + 1]))) {
      out += visible(static_cast<unsigned char>(text[i + 1]));
    } else if (length == 0) {
      // A stray byte 0x80..0x9F is a C1 control to a terminal that reads bytes.
      out += is_c1(byte) ? visible(byte) : std::string(1, text[i]);
    } else if (const char32_t code = decode(text.substr(i, length));
               is_invisible(code, {code_before(text, i), code_at(text, i + length)})) {
      out += visible_code(code);
    } else {
      out.append(text.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace

std::string terminal_safe(std::string_view text) { return made_safe(text, false); }

std::string hidden_replaced(std::string_view text, char replacement) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const std::size_t length = utf8_sequence_length(text, i);
    bool hidden = false;
    if (length == 1)
      hidden = is_c0_or_del(byte);
    else if (length == 0)
      hidden = is_c1(byte);
    else
      hidden =
          (length == 2 && byte == kC1Utf8Lead && is_c1(static_cast<unsigned char>(text[i + 1]))) ||
          is_invisible(decode(text.substr(i, length)), {code_before(text, i), code_at(text, i + length)});
    const std::size_t step = length == 0 ? 1 : length;
    if (hidden)
      out += replacement;
    else
      out.append(text.substr(i, step));
    i += step;
  }
  return out;
}

std::string terminal_safe_body(std::string_view text) { return made_safe(text, true); }

}  // namespace vandu
