#pragma once
// Whether a text is one JSON document: it starts with `{` or `[` and parses
// as exactly one JSON value followed only by JSON white space. Numbers must
// fit a 64-bit float and values may nest at most 127 levels, the limits of
// the program's JSON reader.
#include <string_view>

namespace fenx {

bool is_json_text(std::string_view text);

}  // namespace fenx
