#pragma once
// Helpers of the value kinds that read words in many languages: the words
// are written in lower case, and the text's ASCII letters are compared
// without case (letters outside ASCII are compared as written).
#include <string>
#include <string_view>

namespace fenx {

// The text with its ASCII capitals made small; every other byte is kept,
// so offsets into the copy are offsets into the text.
std::string fold_ascii_case(std::string_view text);

}  // namespace fenx
