/*
 * Builds the JSON object for one labelled item and writes it, flushed, to the given stream.
 */
#include "bin/label_output.h"

#include "json/json_writer.h"

namespace fenx {

std::string format_label(bool compact, std::string_view item_name, const std::optional<LabelReply>& label,
                         const std::optional<std::string>& raw) {
  JsonValue object = JsonValue::object();
  object.set("item", item_name);
  JsonValue reply;  // null when there is no label
  if (label) {
    reply.set("tags", JsonValue::array_of_strings(label->tags));
    reply.set("title", label->title);
  }
  object.set("label", std::move(reply));
  // The raw key appears only when there is a completion, so plain output holds just item and
  // label.
  if (raw) object.set("raw", *raw);
  std::string text = compact ? object.to_compact() : object.to_pretty();
  // The trailing line feed makes each item exactly one line in compact mode.
  text += '\n';
  return text;
}

void print_label(std::FILE* out, bool compact, std::string_view item_name,
                 const std::optional<LabelReply>& label, const std::optional<std::string>& raw) {
  const std::string text = format_label(compact, item_name, label, raw);
  std::fwrite(text.data(), 1, text.size(), out);
  std::fflush(out);
}

}  // namespace fenx
