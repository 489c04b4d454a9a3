#pragma once
// The searchable tags: every tag an item can carry in the vault, from the
// taxonomy in force and from the fixed detector outputs, and the hash that
// identifies the list together with its glosses.
#include <string>
#include <vector>

#include "taxonomy/taxonomy.h"

namespace fenx {

// Distinct, non-empty tags in ascending byte order: the vault tags of the
// categories and of the labels, the image-tag ids, the value kinds and the
// code-language names.
std::vector<std::string> tag_vocabulary(const Taxonomy& taxonomy);

// BLAKE3 over every vocabulary tag followed by its gloss (the tag alone when
// it has none), with no separators, as 64 lower-case hex digits. It depends
// on the vocabulary and the glosses only, never on the embedding model.
std::string compute_gloss_hash(const Taxonomy& taxonomy);

}  // namespace fenx
