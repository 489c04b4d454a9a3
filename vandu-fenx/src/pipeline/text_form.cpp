#include "pipeline/text_form.h"

#include <cstring>
#include <string_view>

namespace fenx {

namespace {
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";  // U+FEFF in UTF-8
}  // namespace

std::string in_plain_form(std::string text) {
  size_t marks = 0;
  while (text.compare(marks, kByteOrderMark.size(), kByteOrderMark) == 0) marks += kByteOrderMark.size();
  text.erase(0, marks);
  // Most texts hold no carriage return at all: one search finds that.
  for (void* found = std::memchr(text.data(), '\r', text.size()); found != nullptr;) {
    const size_t at = static_cast<size_t>(static_cast<char*>(found) - text.data());
    if (at + 1 == text.size() || text[at + 1] != '\n') text[at] = '\n';
    found = at + 1 < text.size() ? std::memchr(text.data() + at + 1, '\r', text.size() - at - 1) : nullptr;
  }
  return text;
}

}  // namespace fenx
