#pragma once
// Unicode-aware lower-casing and white space, for the places where `vandu`
// compares what a user typed with what the vault stores (search words, tag
// filters). Texts are UTF-8; bytes that are not well-formed UTF-8 pass
// through unchanged and count as neither white space nor letters.
#include <string>
#include <string_view>
#include <vector>

namespace vandu {

// The full Unicode lower-case form: every code point by its lower-case
// mapping, U+0130 as "i" + U+0307, and capital sigma as final sigma at the
// end of a word.
std::string unicode_lower(std::string_view text);

// The canonically composed form (NFC), under which a precomposed letter and
// the same letter followed by its combining mark are one text; `text` as it
// is when it is not well-formed UTF-8.
std::string unicode_composed(std::string_view text);

// The canonically decomposed form (NFD): every precomposed letter as its
// base and combining marks, as macOS names files and some input methods type.
std::string unicode_decomposed(std::string_view text);

// Whether the code point has the White_Space property.
bool is_unicode_white_space(char32_t code_point);

// `text` without white space at either end.
std::string_view trim_unicode_space(std::string_view text);

// The non-empty runs of `text` between white space.
std::vector<std::string_view> split_unicode_space(std::string_view text);

}  // namespace vandu
