/*
 * Tells whether a text is one JSON document, checking the first byte and UTF-8 before the reader's
 * full pass.
 */
#include "stage_a/json_text.h"

#include "json/json_reader.h"
#include "util/unicode_space.h"

namespace fenx {

bool is_json_text(std::string_view text) {
  if (text.empty() || (text[0] != '{' && text[0] != '[')) return false;
  if (!is_valid_utf8(text)) return false;
  JsonReader reader(text, JsonReader::ValidUtf8{});
  return reader.skip_value().ok() && reader.finish().ok();
}

}  // namespace fenx
