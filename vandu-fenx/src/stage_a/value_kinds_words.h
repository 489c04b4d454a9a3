#pragma once
// Helpers of the value kinds that read words in many languages: the words
// are written in lower case, and the text's capitals of the Latin, Greek and
// Cyrillic alphabets are made small to compare with them.
#include <cstddef>
#include <string>
#include <string_view>

namespace fenx {

// The text with the capitals of ASCII, Latin-1, Greek and basic Cyrillic
// made small. Each small letter is as long in UTF-8 as its capital, so
// offsets into the copy are offsets into the text.
std::string fold_case(std::string_view text);

// Where the next ASCII digit at or after `from` stands, or the text's size;
// eight bytes at a time, since most texts hold few digits.
size_t find_ascii_digit(std::string_view text, size_t from);

}  // namespace fenx
