#pragma once
// Vault tags: free-form tag texts turned into slugs, and the merged tag list
// of an item.
#include <string>
#include <string_view>
#include <vector>

#include "taxonomy/taxonomy.h"

namespace fenx {

// ASCII letters lower-cased; digits, "." and "_" kept; a blank, tab, "-", "/"
// or ":" becomes one "-" (never leading, runs collapsed); every other
// character dropped; trailing "-" and "." removed. May return "" (no tag).
std::string slugify_tag(std::string_view text);

// `first`, then the vault tags of the category `category_id`, then those of
// each label in `label_ids`, each text kept once in first-seen order. Texts
// are compared byte for byte and are not slugged.
std::vector<std::string> merge_unique(const Taxonomy& taxonomy, const std::vector<std::string>& first,
                                      std::string_view category_id,
                                      const std::vector<std::string>& label_ids);

}  // namespace fenx
