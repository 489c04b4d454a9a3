#pragma once
// Per-character Unicode facts the tokenizer components rely on, and UTF-8
// stepping. Text inside the tokenizer is always valid UTF-8: the facade
// repairs input before any component sees it.
#include <cstddef>
#include <string>
#include <string_view>

namespace fenx::tok {

// Decodes the scalar at text[i] (valid UTF-8 assumed) and advances i.
char32_t next_char(std::string_view text, size_t& i);
// Length in bytes of the UTF-8 sequence that starts with this lead byte.
size_t utf8_length(unsigned char lead);
void append_utf8(std::string& out, char32_t c);
// Replaces every invalid sequence by U+FFFD, one per maximal invalid prefix.
std::string repair_utf8(std::string_view bytes);
size_t count_chars(std::string_view text);

// The White_Space property.
bool is_whitespace(char32_t c);
// General category P*, or ASCII punctuation (which includes symbols like "$").
bool is_punctuation(char32_t c);
// Control, format, surrogate and private-use characters (not unassigned
// ones), except tab, line feed and carriage return.
bool is_control(char32_t c);
bool is_cjk_ideograph(char32_t c);
// Letters, marks, digits, connector punctuation and the join controls: the
// characters a Unicode-aware \w matches.
bool is_word_char(char32_t c);
bool is_alphanumeric(char32_t c);
// General category N*.
bool is_numeric(char32_t c);
// General category M*, and Mn alone.
bool is_mark(char32_t c);
bool is_nonspacing_mark(char32_t c);

// Full lower-case mapping of one character, independent of context.
void append_lowercase(std::string& out, char32_t c);

}  // namespace fenx::tok
