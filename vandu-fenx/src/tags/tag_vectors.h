#pragma once
// The tag-vector table that the desktop app loads for semantic tag matching:
// each searchable tag with the embedding of its gloss, plus the model's
// identifier and dimension and the gloss hash.
#include "json/json_writer.h"
#include "tags/tag_embedder.h"
#include "taxonomy/taxonomy.h"
#include "util/result.h"

namespace fenx {

// {dim, gloss_hash, model_version, tags: [{tag, vec}]}. The text embedded
// for a tag is its gloss, or the tag itself when it has none; all texts go
// to the embedder in one call. An embedding failure is returned as is.
Result<JsonValue> tag_vector_table(const Taxonomy& taxonomy, TagEmbedder& embedder);

}  // namespace fenx
