/*
 * Applies tag specs to an item's user tags. A spec starting with "-" removes a tag, and any other
 * spec adds one after its leading "+" signs are dropped. Removals filter the current tags first,
 * then additions are appended and repeats dropped, so "-x +x" leaves x present.
 */
#include "commands/tag_specs.h"

#include <algorithm>
#include <string_view>

#include "vault/tag_input.h"
#include "vault/vandu_item.h"

namespace vandu {
namespace {

std::string_view drop_leading(std::string_view text, char c) {
  while (!text.empty() && text.front() == c) text.remove_prefix(1);
  return text;
}

}  // namespace

std::vector<std::string> apply_tag_specs(const std::vector<std::string>& current,
                                         const std::vector<std::string>& specs) {
  std::vector<std::string> removals;
  std::vector<std::string> additions;
  for (const std::string& spec : specs) {
    std::string_view word = spec;
    if (word.starts_with('-')) {
      removals.push_back(normalize_tag(word.substr(1)));
    } else if (std::string tag = normalize_tag(drop_leading(word, '+')); !tag.empty()) {
      additions.push_back(std::move(tag));
    }
  }
  std::vector<std::string> result;
  for (const std::string& tag : current)
    if (std::find(removals.begin(), removals.end(), tag) == removals.end()) result.push_back(tag);
  result.insert(result.end(), additions.begin(), additions.end());
  dedup_tags(result);
  return result;
}

}  // namespace vandu
