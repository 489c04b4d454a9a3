#pragma once
// What the tag tables need of a text-embedding model: its identifier, its
// output dimension and a way to embed a list of tag texts as documents. The
// commands fill it from the real encoder; tests fill it with a fake.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "util/result.h"

namespace fenx {

struct TagEmbedder {
  std::string model;
  uint32_t dim = 0;
  // One unit-length vector per text, in input order.
  std::function<Result<std::vector<std::vector<float>>>(const std::vector<std::string>&)> embed_documents;
};

// Loads the model on demand, so a run that has nothing to embed loads none.
using TagEmbedderLoader = std::function<Result<TagEmbedder>()>;

}  // namespace fenx
