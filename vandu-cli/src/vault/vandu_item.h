#pragma once
// The item record `Vandu` (one row of the `vandus` table) and the bundle
// member `Attachment`, with the readers of the vault's JSON list columns and
// the tag-list clean-up shared by every command that builds or changes tags.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vandu {

struct Attachment {
  std::string id;                   // unique within the item
  std::string name;                 // "" when missing in stored JSON
  std::optional<std::string> mime;  // absent also for JSON null
  uint64_t size = 0;                // bytes in the blob
};

// Fields in column order: the order of the select list, of the pretty JSON
// form and (with content_hash added) of the upsert.
struct Vandu {
  std::string uid;
  int64_t created_at = 0;  // Unix epoch seconds
  int64_t updated_at = 0;
  std::string kind = "string";       // NULL reads as "string"
  std::string source = "clipboard";  // NULL reads as "clipboard"
  bool promoted = false;             // in the Vault
  int64_t byte_size = 0;
  std::optional<std::string> device;
  std::optional<std::string> mime;
  std::optional<std::string> filename;
  std::optional<std::string> blob_key;
  bool have_blob = false;
  std::vector<std::string> tags;       // machine tags
  std::vector<std::string> user_tags;  // tags people and `vandu` assign
  std::optional<std::string> title;
  std::optional<std::string> note;
  std::optional<std::string> content;
  std::optional<std::string> preview;
  std::vector<Attachment> attachments;  // empty unless a bundle
};

// A JSON array of strings; NULL, empty text or anything else reads as an
// empty list, silently (one bad element empties the whole list).
std::vector<std::string> parse_string_list(const std::optional<std::string>& text);
// A JSON array of attachments, with the same all-or-nothing rule: an element
// without `id`, with a repeated key, a negative or fractional `size` or a
// value of the wrong type empties the list. Unknown keys are ignored.
std::vector<Attachment> parse_attachments(const std::optional<std::string>& text);

// Keeps order; drops empty entries and exact (byte-wise) repeats. No trimming.
void dedup_tags(std::vector<std::string>& tags);

}  // namespace vandu
