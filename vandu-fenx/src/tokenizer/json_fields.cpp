/*
 * Reads optional, typed fields of a component's JSON object. A missing or null field gives the
 * caller's fallback. A field of the wrong type gives an error naming the field and what it must
 * be; otherwise the value is returned, with strings copied out of the document.
 */
#include "json_fields.h"

#include "unicode_chars.h"

namespace fenx::tok {

namespace {
Error wrong_type(std::string_view key, const char* want) {
  return make_error("field \"" + std::string(key) + "\" must be " + want);
}
}  // namespace

Result<bool> field_bool(const JsonValue& obj, std::string_view key, bool fallback) {
  const JsonValue* v = obj.find(key);
  if (!v || v->is_null()) return fallback;
  if (!v->is_bool()) return wrong_type(key, "true or false");
  return v->as_bool();
}

Result<uint32_t> field_u32(const JsonValue& obj, std::string_view key, uint32_t fallback) {
  const JsonValue* v = obj.find(key);
  if (!v || v->is_null()) return fallback;
  // Whole non-negative numbers up to 4294967295 pass; 2.5 or -1 give an error.
  if (!v->is_u32()) return wrong_type(key, "a non-negative integer");
  return static_cast<uint32_t>(v->as_number());
}

Result<std::string> field_string(const JsonValue& obj, std::string_view key, std::string_view fallback) {
  const JsonValue* v = obj.find(key);
  if (!v || v->is_null()) return std::string(fallback);
  if (!v->is_string()) return wrong_type(key, "a string");
  return std::string(v->as_string());
}

Result<std::optional<std::string>> field_optional_string(const JsonValue& obj, std::string_view key) {
  const JsonValue* v = obj.find(key);
  // Unlike field_string there is no fallback, so an absent field and an empty string stay
  // distinct.
  if (!v || v->is_null()) return std::optional<std::string>();
  if (!v->is_string()) return wrong_type(key, "a string");
  return std::optional<std::string>(std::string(v->as_string()));
}

Result<char32_t> field_char(const JsonValue& obj, std::string_view key, char32_t fallback) {
  const JsonValue* v = obj.find(key);
  if (!v || v->is_null()) return fallback;
  if (!v->is_string()) return wrong_type(key, "a string of one character");
  // Exactly one character is required after repair_utf8: "ab" and "" are errors, and the single
  // character is decoded and returned.
  std::string text = repair_utf8(v->as_string());
  if (text.empty() || count_chars(text) != 1) return wrong_type(key, "a string of one character");
  size_t i = 0;
  return next_char(text, i);
}

std::string_view component_type(const JsonValue& obj) {
  const JsonValue* t = obj.find("type");
  // A missing or non-string type gives an empty view.
  return t && t->is_string() ? t->as_string() : std::string_view();
}

}  // namespace fenx::tok
