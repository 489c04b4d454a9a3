/*
 * Builds embedding records for a model's output vector. The record's ref is "vec:" followed by the
 * blake3_hex digest of the floats' bit patterns, laid out lowest byte first. The vector itself,
 * and any chunk vectors, are copied into the record only when include_vectors is set.
 * make_text_embedding builds on make_embedding and may add the chunks.
 */
#include "record/embedding_ref.h"

#include <bit>
#include <cstdint>

#include "util/blake3_hash.h"

namespace fenx {

std::string vector_ref(const std::vector<float>& vector) {
  // Serialised byte by byte so that the reference does not depend on the
  // host's byte order.
  std::string bytes;
  bytes.reserve(vector.size() * sizeof(uint32_t));
  for (float element : vector) {
    uint32_t bits = std::bit_cast<uint32_t>(element);
    // Lowest byte first: 1.0f has bits 0x3F800000 and adds the bytes 00 00 80 3F.
    for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((bits >> shift) & 0xFF);
  }
  return "vec:" + blake3_hex(bytes);
}

Embedding make_embedding(std::string_view model, const std::vector<float>& vector, bool include_vectors) {
  Embedding embedding;
  embedding.model = std::string(model);
  embedding.dim = vector.size();
  embedding.ref = vector_ref(vector);
  if (include_vectors) embedding.vector = vector;
  return embedding;
}

Embedding make_text_embedding(std::string_view model, const std::vector<float>& vector,
                              const std::optional<std::vector<std::vector<float>>>& chunks,
                              bool include_vectors) {
  Embedding embedding = make_embedding(model, vector, include_vectors);
  // An empty chunk list is left unset, as are chunks when vectors are excluded; the ref covers
  // only the main vector, not the chunks.
  if (include_vectors && chunks && !chunks->empty()) embedding.chunks = *chunks;
  return embedding;
}

}  // namespace fenx
