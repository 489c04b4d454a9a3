#pragma once
// Ranges of Unicode code points, for the properties that are facts about
// blocks and scripts rather than about single characters.
//
//   constexpr CodeRange kSelectors[] = {{0xFE00, 0xFE0F}, {0xE0100, 0xE01EF}};
//   if (in_ranges(code, kSelectors)) ...
#include <span>

namespace vandu {

struct CodeRange {
  char32_t first;
  char32_t last;
};

// Whether `code` lies in one of `ranges` (any order).
inline bool in_ranges(char32_t code, std::span<const CodeRange> ranges) {
  for (const CodeRange& range : ranges)
    if (code >= range.first && code <= range.last) return true;
  return false;
}

}  // namespace vandu
