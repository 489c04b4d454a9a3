#pragma once
// One-time codes beyond the English patterns of the value kinds: a short
// message that names a code in one of many languages and gives one code of
// four to eight digits near that name; and the test that tells a one-time
// code from another thing's code (a ZIP code, an error code, a promo code).
#include <cstddef>
#include <string_view>

namespace fenx {

// Called with a trimmed text.
bool is_one_time_code_message(std::string_view trimmed);
// Whether the code word at [start, end) of the text names another thing's
// code: a word that qualifies it stands right before or after it, or begins
// the word it ends ("Fehlercode", "barcode").
bool names_other_code(std::string_view text, size_t start, size_t end);

}  // namespace fenx
