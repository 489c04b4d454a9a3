#pragma once
// Recognised lines in Latin script, freed of the Chinese dictionary's
// habits: the recogniser's character list comes from Chinese text, where
// commas, colons and brackets are full-width, so on a Latin line it often
// writes "，" for ", " and "）" for ")".
#include <string>
#include <string_view>

namespace fenx {

// True when the line holds no Han, kana or Hangul character: full-width
// punctuation there cannot be what was written.
bool is_latin_line(std::string_view line);

// A Latin line with full-width forms (U+FF01 to U+FF5E, the ideographic
// space, comma and full stop) written as their ASCII characters. A
// full-width comma, semicolon or colon stands for the ASCII sign and the
// space after it (it is as wide as both), so one directly followed by a
// letter gets that space back. A word written as a zero and lower-case
// letters ("0ctober") begins with a capital O. Other lines are returned
// unchanged.
std::string tidy_latin_line(std::string_view line);

}  // namespace fenx
