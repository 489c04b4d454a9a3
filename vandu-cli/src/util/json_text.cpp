/*
 * Writes JSON string literals straight into an output string. The kEscapes table, built at compile
 * time and indexed by byte, marks which bytes need an escape, and append_json_string copies the
 * runs between them. append_json_string_array joins such strings and undoes its own output on
 * failure.
 */
#include "util/json_text.h"

#include <array>

#include "util/text.h"

namespace vandu {
namespace {

// The escape of each byte below 0x20 and of the two that JSON quotes; an
// empty entry stands for itself.
constexpr std::array<std::string_view, 0x60> kEscapes = [] {
  std::array<std::string_view, 0x60> escapes{};
  constexpr std::string_view kControls[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  for (std::size_t byte = 0; byte < 0x20; ++byte) escapes[byte] = kControls[byte];
  escapes['"'] = "\\\"";
  escapes['\\'] = "\\\\";
  return escapes;
}();

}  // namespace

bool append_json_string(std::string& out, std::string_view text) {
  if (!is_valid_utf8(text)) return false;
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    // Bytes from 0x60 up, which include every byte of a multi-byte UTF-8 character, have no entry
    // and are copied as they stand.
    if (byte >= kEscapes.size() || kEscapes[byte].empty()) continue;
    out.append(text, plain_from, i - plain_from);
    out += kEscapes[byte];
    plain_from = i + 1;
  }
  out.append(text, plain_from, text.size() - plain_from);
  out += '"';
  return true;
}

bool append_json_string_array(std::string& out, const std::vector<std::string>& texts) {
  const std::size_t start = out.size();
  out += '[';
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (i > 0) out += ',';
    if (!append_json_string(out, texts[i])) {
      // Truncating to the size before '[' removes the bracket and every element already written.
      out.resize(start);
      return false;
    }
  }
  out += ']';
  return true;
}

}  // namespace vandu
