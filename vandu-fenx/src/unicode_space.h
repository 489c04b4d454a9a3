#pragma once
// Small UTF-8 helpers shared by the front end: validity and trimming of
// Unicode white space (the White_Space property).
#include <string_view>

namespace fenx {

bool is_valid_utf8(std::string_view text);
bool is_unicode_space(char32_t c);
// Removes Unicode white space at both ends; invalid UTF-8 is left untouched.
std::string_view trim_unicode_space(std::string_view text);

}  // namespace fenx
