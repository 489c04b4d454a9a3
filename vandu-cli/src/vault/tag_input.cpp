/*
 * Strips leading '#' marks from typed tags; for a list it then drops empty tags and repeats
 * through dedup_tags, keeping the first of each in order.
 */
#include "vault/tag_input.h"

#include "vault/vandu_item.h"

namespace vandu {
namespace {

constexpr char kTagMark = '#';

}  // namespace

std::string normalize_tag(std::string_view typed) {
  const std::size_t start = typed.find_first_not_of(kTagMark);
  // A tag made only of '#' becomes empty.
  return start == std::string_view::npos ? std::string() : std::string(typed.substr(start));
}

std::vector<std::string> normalize_tags(const std::vector<std::string>& typed) {
  std::vector<std::string> tags;
  tags.reserve(typed.size());
  for (const std::string& tag : typed) tags.push_back(normalize_tag(tag));
  dedup_tags(tags);
  return tags;
}

}  // namespace vandu
