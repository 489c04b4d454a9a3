#pragma once
// The learned text classifier: the embedding of a text compared with one
// centroid per text category (the unit-length mean of its prototypes'
// embeddings), turned into B-text votes, plus the text's document embedding
// and, for long texts, chunk embeddings. Centroids are cached in
// text-head-cache.json and recomputed only when the text categories, their
// prototypes or the text model change.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "record/learned_stages.h"
#include "stage_b/text/text_encoder.h"
#include "taxonomy/taxonomy.h"
#include "util/result.h"

namespace fenx {

class EncoderTextHead : public TextHead {
 public:
  EncoderTextHead(TextEncoder encoder, std::vector<std::string> categories, std::vector<Vector> centroids);

  const std::string& model_id() const override { return model; }
  Result<Classified> classify_text(const std::string& text, float weight) override;
  // The document embedding of the text alone.
  Result<Vector> embed_text(const std::string& text) override;
  // One document embedding per window of chunk_text, in window order.
  Result<std::vector<Vector>> embed_chunks(const std::string& text) override;

  TextEncoder encoder;
  std::string model;                    // the encoder's model identifier
  std::vector<std::string> categories;  // ids, in taxonomy order
  std::vector<Vector> centroids;        // one unit vector per category
};

// BLAKE3 over each head category's id and then its prototypes, in taxonomy
// order, with no separator or length between them; 64 lower-case hex digits.
std::string head_fingerprint(const Taxonomy& taxonomy);

// The encoder that the folder's files make the text model of choice, with
// centroids from the cache when it matches, else computed and written back
// (a write failure is ignored).
Result<std::unique_ptr<EncoderTextHead>> load_text_head(const std::filesystem::path& models_folder,
                                                        const Taxonomy& taxonomy);

// B-text votes from per-category probabilities: one "head:{id}" vote for
// each probability of at least 0.02, scored min(p * weight, 0.92).
std::vector<Signal> head_votes(const std::vector<std::string>& categories,
                               const std::vector<float>& probabilities, float weight);

}  // namespace fenx
