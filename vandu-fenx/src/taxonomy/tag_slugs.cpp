/*
 * Turns free-form tag text into slugs and builds an item's tag list from caller tags plus the
 * vault tags of one category and of some labels. slugify_tag works byte by byte over the text
 * after trim_unicode_space. merge_unique only reads the Taxonomy, taking the first category and
 * the first label whose id matches, and sends every text through append_unique, so each text sits
 * where it was first seen.
 */
#include "taxonomy/tag_slugs.h"

#include <algorithm>

#include "util/unicode_space.h"

namespace fenx {

namespace {

bool is_ascii_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
bool is_kept_as_is(char c) { return is_ascii_digit(c) || c == '.' || c == '_'; }
bool is_separator(char c) { return c == ' ' || c == '\t' || c == '-' || c == '/' || c == ':'; }

// Linear scan over out: the first copy of a text keeps its place and later equal texts are
// dropped.
void append_unique(std::vector<std::string>& out, const std::string& text) {
  if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
}

}  // namespace

std::string slugify_tag(std::string_view text) {
  std::string slug;
  // Bytes of multi-byte characters are all >= 0x80, so none of them is
  // mistaken for a kept ASCII character: non-ASCII text is dropped whole.
  for (char c : trim_unicode_space(text)) {
    if (is_ascii_letter(c)) {
      // Only reached for ASCII letters, where OR-ing 0x20 sets the lower-case bit: 'Q' (0x51)
      // becomes 'q' (0x71), and lower-case letters are unchanged.
      slug += static_cast<char>(c | 0x20);
    } else if (is_kept_as_is(c)) {
      slug += c;
    } else if (is_separator(c) && !slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && (slug.back() == '-' || slug.back() == '.')) slug.pop_back();
  return slug;
}

std::vector<std::string> merge_unique(const Taxonomy& taxonomy, const std::vector<std::string>& first,
                                      std::string_view category_id,
                                      const std::vector<std::string>& label_ids) {
  std::vector<std::string> out;
  for (const std::string& text : first) append_unique(out, text);
  auto category = std::find_if(taxonomy.categories.begin(), taxonomy.categories.end(),
                               [&](const Category& c) { return c.id == category_id; });
  // A category_id that matches no category adds nothing, and the labels are still merged.
  if (category != taxonomy.categories.end()) {
    for (const std::string& tag : category->vandu_tags) append_unique(out, tag);
  }
  for (const std::string& label_id : label_ids) {
    auto label = std::find_if(taxonomy.labels.begin(), taxonomy.labels.end(),
                              [&](const Label& l) { return l.id == label_id; });
    // Label ids with no matching label are skipped without error.
    if (label == taxonomy.labels.end()) continue;
    for (const std::string& tag : label->vandu_tags) append_unique(out, tag);
  }
  return out;
}

}  // namespace fenx
