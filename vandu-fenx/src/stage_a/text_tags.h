#pragma once
// The tags an item's own text earns by its content: its value kinds, a
// `todo` tag for task lists, and tags for web and e-mail addresses, IBANs,
// phone and card numbers found anywhere in the text.
#include <string>
#include <string_view>
#include <vector>

namespace fenx {

std::vector<std::string> text_tags(std::string_view text);

class TextScan;
// The same for a prepared text.
std::vector<std::string> text_tags(const TextScan& scan);
// Appends tag unless an equal text is already in tags.
void push_unique(std::string_view tag, std::vector<std::string>& tags);

}  // namespace fenx
