#pragma once
// Reading the labeler's reply: the first balanced JSON object in the model's
// text, turned into a title and cleaned topic tags. A reply that holds no
// usable object is no error, just no label.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_writer.h"
#include "record/learned_stages.h"

namespace fenx {

inline constexpr size_t kMaxLabelTags = 6;

// The bytes from the reply's first "{" to the brace that closes it, braces
// inside JSON strings not counted. Nothing without an opening brace or when
// the reply ends before the object closes.
std::optional<std::string_view> extract_json_object(std::string_view reply);

// The title (trimmed; empty unless a string) and the cleaned tags (only when
// "tags" is an array; non-string elements skipped; at most six).
LabelReply label_from_json(const JsonValue& object);

// One tag as kept: trimmed, lower-cased, blanks turned into "-". Nothing when
// it is empty, a generic word, or holds anything but letters, digits and "-".
// Repeats are the caller's to drop.
std::optional<std::string> clean_label_tag(std::string_view tag);

// The label of the first balanced object; nothing when there is none or it is
// not valid JSON. Later objects are never tried.
std::optional<LabelReply> parse_label_reply(std::string_view reply);

}  // namespace fenx
