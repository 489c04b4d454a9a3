#pragma once
// Whether a text is one JSON document: it starts with `{` or `[` and the
// program's JSON reader reads it as exactly one value followed only by JSON
// white space (its nesting and number limits included).
#include <string_view>

namespace fenx {

bool is_json_text(std::string_view text);

}  // namespace fenx
