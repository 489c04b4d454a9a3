/*
 * Reads item columns that hold JSON arrays, either string lists or attachment objects. Missing,
 * empty or unparsable text gives an empty list, and so does any bad element, so a list is never
 * partly read. dedup_tags keeps the first of each tag.
 */
#include "vault/vandu_item.h"

#include <algorithm>
#include <array>
#include <unordered_set>

#include "util/json_reader.h"

namespace vandu {
namespace {

// None for missing or empty text, for text that fails strict parsing, and for any value that is
// not an array.
std::optional<JsonValue> parse_array(const std::optional<std::string>& text) {
  if (!text || text->empty()) return std::nullopt;
  auto value = parse_json_strict(*text);
  if (!value || !value->is(JsonValue::Type::Array)) return std::nullopt;
  return value;
}

// Keys other than the four known ones are ignored. A repeated known key, a wrongly typed value or
// a missing id rejects the object. mime may be null, and size must carry an unsigned value, so
// {"id":"a","size":-1} is rejected.
std::optional<Attachment> read_attachment(const JsonValue& value) {
  if (!value.is(JsonValue::Type::Object)) return std::nullopt;
  static constexpr auto kKeys = std::to_array<std::string_view>({"id", "name", "mime", "size"});
  std::array<bool, kKeys.size()> seen{};
  Attachment out;
  for (const auto& [key, member] : value.members) {
    const auto it = std::find(kKeys.begin(), kKeys.end(), key);
    if (it == kKeys.end()) continue;
    const std::size_t field = static_cast<std::size_t>(it - kKeys.begin());
    if (seen[field]) return std::nullopt;
    seen[field] = true;
    switch (field) {
      case 0:
      case 1:
        if (!member.is(JsonValue::Type::String)) return std::nullopt;
        (field == 0 ? out.id : out.name) = member.string;
        break;
      case 2:
        if (member.is(JsonValue::Type::Null)) break;
        if (!member.is(JsonValue::Type::String)) return std::nullopt;
        out.mime = member.string;
        break;
      default:
        if (!member.is(JsonValue::Type::Number) || !member.unsigned_value) return std::nullopt;
        out.size = *member.unsigned_value;
        break;
    }
  }
  if (!seen[0]) return std::nullopt;
  return out;
}

}  // namespace

std::vector<std::string> parse_string_list(const std::optional<std::string>& text) {
  const auto array = parse_array(text);
  if (!array) return {};
  std::vector<std::string> list;
  for (const JsonValue& element : array->elements) {
    // One non-string element empties the whole list: ["a",1] gives {}.
    if (!element.is(JsonValue::Type::String)) return {};
    list.push_back(element.string);
  }
  return list;
}

std::vector<Attachment> parse_attachments(const std::optional<std::string>& text) {
  const auto array = parse_array(text);
  if (!array) return {};
  std::vector<Attachment> list;
  for (const JsonValue& element : array->elements) {
    auto attachment = read_attachment(element);
    if (!attachment) return {};
    list.push_back(std::move(*attachment));
  }
  return list;
}

// Moves out of `tags`, dropping empty entries and later repeats: {"a","","b","a"} becomes
// {"a","b"}.
void dedup_tags(std::vector<std::string>& tags) {
  std::unordered_set<std::string> seen;
  std::vector<std::string> kept;
  for (std::string& tag : tags)
    if (!tag.empty() && seen.insert(tag).second) kept.push_back(std::move(tag));
  tags = std::move(kept);
}

}  // namespace vandu
