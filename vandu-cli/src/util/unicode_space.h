#pragma once
// Trimming by Unicode white space (the White_Space property: tab, line feed,
// vertical tab, form feed, carriage return, blank, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) on UTF-8 text.
#include <string_view>

namespace vandu {

// `text` without white space at either end. Invalid bytes are not space.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace vandu
