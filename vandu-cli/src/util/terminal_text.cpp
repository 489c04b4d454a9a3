#include "util/terminal_text.h"

#include "util/text.h"

namespace vandu {
namespace {

constexpr unsigned char kDel = 0x7F;
constexpr unsigned char kC1First = 0x80;
constexpr unsigned char kC1Last = 0x9F;
constexpr unsigned char kC1Utf8Lead = 0xC2;  // U+0080..U+009F are 0xC2 then the code
constexpr char kHexDigits[] = "0123456789abcdef";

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
    } else {
      out.append(text.substr(i, length));
    }
    i += length == 0 ? 1 : length;
  }
  return out;
}

}  // namespace

std::string terminal_safe(std::string_view text) { return made_safe(text, false); }

std::string terminal_safe_body(std::string_view text) { return made_safe(text, true); }

}  // namespace vandu
