#pragma once
// Decoding one UTF-8 scalar at a time, for the extraction modules that walk
// text by characters.
#include <cstddef>
#include <string>
#include <string_view>

namespace fenx {

// Decodes the scalar starting at text[i] into `out`; returns its length in
// bytes, or 0 when the bytes there are not valid UTF-8.
size_t decode_utf8(std::string_view text, size_t i, char32_t& out);

// The largest position at or before `pos` (at most the text's length) that
// does not fall inside a character of a UTF-8 text, so that a cut there
// splits no character.
size_t utf8_floor(std::string_view text, size_t pos);

// Checks that bytes arriving in pieces are UTF-8; a piece may end inside a
// character.
class Utf8Stream {
 public:
  // False once the bytes so far cannot be UTF-8.
  bool feed(std::string_view piece);
  // Whether the bytes ended on a character boundary; starts afresh.
  bool finish();

 private:
  std::string carry_;  // the start of a character cut by a piece's end
};

}  // namespace fenx
