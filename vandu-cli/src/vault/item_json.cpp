/*
 * Turns items and their attachments into nlohmann JSON objects and writes JSON values as text. One
 * template, item_members, fills the same members for both an insertion-ordered object and a
 * sorted-key object, calling attachment_json for each attachment. The dump helpers share one
 * setting, so pretty and compact output differ only in indent.
 */
#include "vault/item_json.h"

#include <nlohmann/json.hpp>
#include <optional>

namespace vandu {
namespace {

constexpr int kPrettyIndent = 2;

template <class Json>
std::string dump(const Json& value, int indent) {
  // An indent of -1 writes one line; false keeps non-ASCII characters unescaped, and replace
  // substitutes invalid UTF-8 instead of throwing.
  return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
}

template <class Json>
void put_optional(Json& object, const char* key, const std::optional<std::string>& value) {
  // An empty optional adds no key at all, never a null.
  if (value) object[key] = *value;
}

template <class Json>
Json item_members(const Vandu& item) {
  // With ordered_json, keys keep the order of the assignments below.
  Json object = Json::object();
  object["uid"] = item.uid;
  object["created_at"] = item.created_at;
  object["updated_at"] = item.updated_at;
  object["kind"] = item.kind;
  object["source"] = item.source;
  object["promoted"] = item.promoted;
  object["byte_size"] = item.byte_size;
  put_optional(object, "device", item.device);
  put_optional(object, "mime", item.mime);
  put_optional(object, "filename", item.filename);
  put_optional(object, "blob_key", item.blob_key);
  object["have_blob"] = item.have_blob;
  object["tags"] = item.tags;
  object["user_tags"] = item.user_tags;
  put_optional(object, "title", item.title);
  put_optional(object, "note", item.note);
  put_optional(object, "content", item.content);
  put_optional(object, "preview", item.preview);
  // No attachments: the key is left out, not written as an empty array.
  if (!item.attachments.empty()) {
    Json list = Json::array();
    for (const Attachment& attachment : item.attachments) list.push_back(Json(attachment_json(attachment)));
    object["attachments"] = std::move(list);
  }
  return object;
}

}  // namespace

std::string pretty_json(const nlohmann::json& value) { return dump(value, kPrettyIndent); }
std::string pretty_json(const nlohmann::ordered_json& value) { return dump(value, kPrettyIndent); }
std::string compact_json(const nlohmann::json& value) { return dump(value, -1); }
std::string compact_json(const nlohmann::ordered_json& value) { return dump(value, -1); }

nlohmann::ordered_json attachment_json(const Attachment& attachment) {
  nlohmann::ordered_json object;
  object["id"] = attachment.id;
  object["name"] = attachment.name;
  put_optional(object, "mime", attachment.mime);
  object["size"] = attachment.size;
  return object;
}

nlohmann::ordered_json item_json_pretty(const Vandu& item) {
  return item_members<nlohmann::ordered_json>(item);
}

nlohmann::json item_json_value(const Vandu& item) { return item_members<nlohmann::json>(item); }

}  // namespace vandu
