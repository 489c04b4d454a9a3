#pragma once
// Small UTF-8 helpers: validity, trimming of Unicode white space (the
// White_Space property) and counting by scalar values.
#include <string>
#include <string_view>

namespace fenx {

bool is_valid_utf8(std::string_view text);
bool is_unicode_space(char32_t c);
// The invisible format characters that editors, chat programs and web pages
// leave around copied text: the byte-order mark, zero-width spaces, joiners
// and word joiners, direction marks and embeddings, the soft hyphen and
// the invisible operators. They show nothing and carry no content.
bool is_invisible_format(char32_t c);
// Removes Unicode white space at both ends; invalid UTF-8 is left untouched.
std::string_view trim_unicode_space(std::string_view text);
std::string_view trim_unicode_space_start(std::string_view text);
bool is_blank(std::string_view text);

// Decodes bytes as UTF-8, replacing each maximal invalid subpart with U+FFFD.
std::string decode_utf8_lossy(std::string_view bytes);

// Counting in Unicode scalar values of valid UTF-8 text.
size_t scalar_count(std::string_view text);
// The first n scalar values (all of them when the text is shorter).
std::string_view first_scalars(std::string_view text, size_t n);

}  // namespace fenx
