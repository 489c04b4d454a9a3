#include "stage_a/value_kinds_words.h"

namespace fenx {

std::string fold_ascii_case(std::string_view text) {
  std::string folded(text);
  for (char& c : folded)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return folded;
}

}  // namespace fenx
