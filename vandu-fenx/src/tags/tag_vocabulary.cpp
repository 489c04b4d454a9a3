#include "tags/tag_vocabulary.h"

#include <set>
#include <string_view>

#include "stage_a/patterns.h"
#include "stage_a/value_kinds.h"
#include "tags/tag_glosses.h"
#include "util/blake3_hash.h"

namespace fenx {

namespace {

// Distinct non-empty tags; a std::set iterates in ascending byte order, which
// is the order the vocabulary is listed in, whatever order the sources add.
class VocabularyBuilder {
 public:
  void add(std::string_view tag) {
    if (!tag.empty()) tags_.emplace(tag);
  }
  template <class Range>
  void add_all(const Range& tags) {
    for (const auto& tag : tags) add(tag);
  }
  std::vector<std::string> sorted() const { return {tags_.begin(), tags_.end()}; }

 private:
  std::set<std::string> tags_;
};

}  // namespace

std::vector<std::string> tag_vocabulary(const Taxonomy& taxonomy) {
  VocabularyBuilder tags;
  for (const Category& category : taxonomy.categories) tags.add_all(category.vandu_tags);
  for (const Label& label : taxonomy.labels) tags.add_all(label.vandu_tags);
  if (taxonomy.image_tags) {
    for (const ImageTag& tag : taxonomy.image_tags->tags) tags.add(tag.id);
  }
  tags.add_all(kValueKindNames);
  tags.add_all(kCodeLanguageNames);
  return tags.sorted();
}

std::string compute_gloss_hash(const Taxonomy& taxonomy) {
  Blake3Hasher hasher;
  for (const std::string& tag : tag_vocabulary(taxonomy)) {
    hasher.update(tag);
    if (const auto gloss = gloss_for(tag)) hasher.update(*gloss);
  }
  return hasher.finish_hex();
}

}  // namespace fenx
