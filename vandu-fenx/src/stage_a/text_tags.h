#pragma once
// The tags an item's own text earns by its content: its value kinds, a
// `todo` tag for task lists, tags for web and e-mail addresses found
// anywhere in the text, and tags for the IBANs, phone and card numbers that
// the personal-data detector finds in it (a tag never claims personal data
// that no entity holds).
#include <string>
#include <string_view>
#include <vector>

#include "record/record.h"

namespace fenx {

std::vector<std::string> text_tags(std::string_view text);

class TextScan;
// The same for a prepared text.
std::vector<std::string> text_tags(const TextScan& scan);
// The same with the personal data already found in the text (detect_pii).
std::vector<std::string> text_tags(const TextScan& scan, const std::vector<Entity>& personal_data);
// Appends tag unless an equal text is already in tags.
void push_unique(std::string_view tag, std::vector<std::string>& tags);

}  // namespace fenx
