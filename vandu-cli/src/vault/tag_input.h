#pragma once
// How every command reads a tag that a person or an agent typed. Listings
// show tags as "#work", so a typed "#work" means the tag work: leading "#"
// characters are never part of a tag. One rule for add, import, tag, edit,
// tag-rm and search, so that every tag stored can be found and removed by
// the same words.
#include <string>
#include <string_view>
#include <vector>

namespace vandu {

// The tag without its leading "#" characters; nothing else changes.
std::string normalize_tag(std::string_view typed);

// Each tag normalised, then empty tags and repeats dropped, order kept.
std::vector<std::string> normalize_tags(const std::vector<std::string>& typed);

}  // namespace vandu
