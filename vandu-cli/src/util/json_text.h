#pragma once
// JSON text written straight from strings, for the texts that bulk commands
// write thousands of times (tag lists, uid lists, audit lines): byte for
// byte what the JSON library's compact dump writes for valid UTF-8, without
// building a JSON value first. Text that is no valid UTF-8 is refused, so
// that the caller can fall back on the library and its own rule for it.
//
//   std::string out = "[";
//   if (!append_json_string(out, tag)) ... // not UTF-8
#include <string>
#include <string_view>
#include <vector>

namespace vandu {

// Appends `text` as a JSON string, quotes included: `"` and `\` escaped with
// a backslash, \b \t \n \f \r by their letters, other characters below
// U+0020 as \u00xx (lower-case hex), everything else as it stands. Returns
// false, and leaves `out` as it was, when `text` is not valid UTF-8.
bool append_json_string(std::string& out, std::string_view text);

// Appends the compact JSON array of `texts` ([] when empty). Returns false,
// and leaves `out` as it was, when any of them is not valid UTF-8.
bool append_json_string_array(std::string& out, const std::vector<std::string>& texts);

}  // namespace vandu
