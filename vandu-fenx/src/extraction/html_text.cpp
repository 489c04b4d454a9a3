#include "extraction/html_text.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <memory>
#include <string>

#include "extraction/tidy_text.h"

namespace fenx {

namespace {

using CodePtr = std::unique_ptr<pcre2_code, decltype(&pcre2_code_free)>;
using MatchPtr = std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)>;

// Elements whose content is never page text, removed in this order.
constexpr auto kHiddenElements = std::to_array<std::string_view>({"script", "style"});

CodePtr compile_element_pattern(std::string_view tag) {
  std::string pattern = "(?is)<" + std::string(tag) + "\\b.*?</" + std::string(tag) + ">";
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
  if (code != nullptr) pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return CodePtr(code, &pcre2_code_free);
}

const std::array<CodePtr, kHiddenElements.size()>& element_patterns() {
  static const std::array<CodePtr, kHiddenElements.size()> kPatterns = {
      compile_element_pattern(kHiddenElements[0]), compile_element_pattern(kHiddenElements[1])};
  return kPatterns;
}

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// End of the last "</tag>" in any letter case, or 0 when there is none. No match
// can end beyond it, so the search stops there: an opening tag without any
// closing tag after it would otherwise make every search scan to the end.
size_t end_of_last_close(const std::string& text, std::string_view tag) {
  std::string close = "</" + std::string(tag) + ">";
  if (text.size() < close.size()) return 0;
  for (size_t start = text.size() - close.size() + 1; start-- > 0;) {
    size_t k = 0;
    while (k < close.size() && ascii_lower(text[start + k]) == close[k]) ++k;
    if (k == close.size()) return start + close.size();
  }
  return 0;
}

// Replaces every element `tag` (with its content) by one blank.
std::string blank_out(const pcre2_code* pattern, std::string_view tag, const std::string& text) {
  size_t limit = end_of_last_close(text, tag);
  if (limit == 0) return text;
  MatchPtr match(pcre2_match_data_create_from_pattern(pattern, nullptr), &pcre2_match_data_free);
  std::string out;
  out.reserve(text.size());
  PCRE2_SIZE pos = 0;
  while (pos < limit) {
    int rc =
        pcre2_match(pattern, reinterpret_cast<PCRE2_SPTR>(text.data()), limit, pos, 0, match.get(), nullptr);
    if (rc < 0) break;
    const PCRE2_SIZE* span = pcre2_get_ovector_pointer(match.get());
    out.append(text, pos, span[0] - pos);
    out.push_back(' ');
    pos = span[1];  // a match always holds at least the closing tag
  }
  out.append(text, pos, std::string::npos);
  return out;
}

}  // namespace

std::optional<std::string> html_to_text(std::string_view html) {
  std::string text(html);
  const auto& patterns = element_patterns();
  for (size_t i = 0; i < kHiddenElements.size(); ++i) {
    if (patterns[i]) text = blank_out(patterns[i].get(), kHiddenElements[i], text);
  }
  return tidy_text(strip_markup(text));
}

}  // namespace fenx
