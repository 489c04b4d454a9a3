#pragma once
// Decoding one UTF-8 scalar at a time, for the extraction modules that walk
// text by characters.
#include <cstddef>
#include <string_view>

namespace fenx {

// Decodes the scalar starting at text[i] into `out`; returns its length in
// bytes, or 0 when the bytes there are not valid UTF-8.
size_t decode_utf8(std::string_view text, size_t i, char32_t& out);

}  // namespace fenx
