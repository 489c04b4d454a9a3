#include "util/terminal_text.h"

#include "util/text.h"

namespace vandu {
namespace {

constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;
constexpr unsigned char kC1Utf8Lead = 0xC2;  // U+0080..U+009F are 0xC2 then the code
constexpr char kHexDigits[] = "0123456789abcdef";

// Characters that print as nothing or reorder what follows them, so that
// "\u202egpj.exe" reads as "exe.jpg": the bidirectional controls, the
// format characters (Cf) with zero-width and invisible ones among them, the
// byte order mark, the line and paragraph separators and the tag characters
// that can carry hidden text. Joiners U+200C and U+200D are left out: Persian,
// Indic scripts and emoji sequences need them, and they neither hide nor reorder.
struct CodeRange {
  char32_t first;
  char32_t last;
};
constexpr CodeRange kInvisibleRanges[] = {
    {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},
    {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200B},   {0x200E, 0x200F},
    {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
    {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A},
    {0xE0001, 0xE0001}, {0xE0020, 0xE007F},
};

bool is_invisible(char32_t code) {
  for (const CodeRange& range : kInvisibleRanges)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

// The scalar value of a well-formed sequence of `length` (2 to 4) bytes.
char32_t decode(std::string_view bytes) {
  static constexpr unsigned char kLeadMasks[] = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t code = static_cast<unsigned char>(bytes[0]) & kLeadMasks[bytes.size()];
  for (std::size_t i = 1; i < bytes.size(); ++i)
    code = (code << 6) | (static_cast<unsigned char>(bytes[i]) & 0x3F);
  return code;
}

// "\u" and four hexadecimal digits, or "\U" and eight past U+FFFF.
std::string visible_code(char32_t code) {
  const int digits = code > 0xFFFF ? 8 : 4;
  std::string out = digits == 8 ? "\\U" : "\\u";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHexDigits[(code >> shift) & 0xF];
  return out;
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
    } else if (const char32_t code = decode(text.substr(i, length)); is_invisible(code)) {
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
      hidden = (length == 2 && byte == kC1Utf8Lead && is_c1(static_cast<unsigned char>(text[i + 1]))) ||
               is_invisible(decode(text.substr(i, length)));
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
