#pragma once
// The JSON form of items: the one serialisation that `get`, list results,
// the trash backup, the audit log and bundle manifests share. Pretty JSON
// indents by two blanks; non-ASCII text is written as UTF-8 unescaped, and
// invalid UTF-8 is replaced rather than thrown on.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "vault/vandu_item.h"

namespace vandu {

std::string pretty_json(const nlohmann::json& value);
std::string pretty_json(const nlohmann::ordered_json& value);
std::string compact_json(const nlohmann::json& value);
std::string compact_json(const nlohmann::ordered_json& value);

// The item in column order (absent optionals left out, attachments left out
// when empty): what `get` prints and the trash backup stores.
nlohmann::ordered_json item_json_pretty(const Vandu& item);
// The same members as a run-time object (sorted keys): the form of list items.
nlohmann::json item_json_value(const Vandu& item);
// An attachment with the keys id, name, mime (when present), size.
nlohmann::ordered_json attachment_json(const Attachment& attachment);

}  // namespace vandu
