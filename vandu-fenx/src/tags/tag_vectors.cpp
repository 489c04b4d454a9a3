/*
 * Builds the tag-vector table. The vocabulary, in ascending byte order, is turned into texts (each
 * tag's gloss where one exists), embedded in one call, and zipped back onto the tags by index. The
 * model identifier, dimension and gloss hash are stored alongside.
 */
#include "tags/tag_vectors.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tags/tag_glosses.h"
#include "tags/tag_vocabulary.h"

namespace fenx {

Result<JsonValue> tag_vector_table(const Taxonomy& taxonomy, TagEmbedder& embedder) {
  const std::vector<std::string> vocabulary = tag_vocabulary(taxonomy);
  std::vector<std::string> texts;
  texts.reserve(vocabulary.size());
  // For example, "secret" is embedded as "a password, API key, token, or other credential", while
  // a taxonomy tag with no gloss row is embedded as its own text.
  for (const std::string& tag : vocabulary) texts.emplace_back(gloss_for(tag).value_or(tag));

  auto vectors = embedder.embed_documents(texts);
  if (!vectors) return std::move(vectors).take_error();

  // Tags and vectors pair by position; should the model return fewer
  // vectors than texts, the table ends with the last vector.
  JsonValue tags = JsonValue::array();
  const size_t paired = std::min(vocabulary.size(), vectors->size());
  for (size_t i = 0; i < paired; ++i) {
    JsonValue entry = JsonValue::object();
    entry.set("tag", vocabulary[i]);
    entry.set("vec", JsonValue::array_of_f32((*vectors)[i]));
    tags.push_back(std::move(entry));
  }

  JsonValue table = JsonValue::object();
  table.set("dim", embedder.dim);
  // The hash calls tag_vocabulary again on the same taxonomy, so it covers exactly the tags listed
  // in this table.
  table.set("gloss_hash", compute_gloss_hash(taxonomy));
  table.set("model_version", embedder.model);
  table.set("tags", std::move(tags));
  return table;
}

}  // namespace fenx
