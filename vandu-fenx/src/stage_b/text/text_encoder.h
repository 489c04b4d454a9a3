#pragma once
// One sentence-embedding model run through ONNX Runtime: texts in, vectors of
// unit length out, so that a dot product of two vectors is their cosine
// similarity. Documents, classification inputs and search queries use the
// same model and differ only by a fixed prefix.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "models/inference_session.h"
#include "models/registry.h"
#include "tokenizer/tokenizer.h"
#include "util/result.h"

namespace fenx {

using Vector = std::vector<float>;  // also declared by the stage interfaces

struct TextEncoder {
  tok::Tokenizer tokenizer;
  InferenceSession session;
  std::string model;  // identifier of the loaded model, e.g. "bge-small-en-v1.5@int8"
  uint32_t dim = 0;   // 256 for the preferred model, else 384
  bool gemma = false;
  bool takes_token_types = false;
  // The output pooled into vectors, chosen and checked at load.
  std::string output;
};

struct QueryEncoder {
  TextEncoder encoder;
  std::string model;
};

Result<TextEncoder> load_text_encoder(const std::filesystem::path& models_folder, const ModelSpec& spec);
// The model that the folder's files make the text model of choice.
Result<TextEncoder> load_preferred_text_encoder(const std::filesystem::path& models_folder);
Result<QueryEncoder> load_query_encoder(const std::filesystem::path& models_folder);

// Trimmed of white space, then cut to at most 8,000 bytes on a character boundary.
std::string prepare_text(std::string_view text);

Result<std::vector<Vector>> embed_documents(TextEncoder& encoder, const std::vector<std::string>& texts);
Result<std::vector<Vector>> embed_for_classification(TextEncoder& encoder,
                                                     const std::vector<std::string>& texts);
Result<Vector> embed_query_with_prefix(TextEncoder& encoder, std::string_view text);
Result<Vector> embed_query(QueryEncoder& encoder, std::string_view text);
// Tokenises the texts as one batch and runs the model once.
Result<std::vector<Vector>> embed_batch(TextEncoder& encoder, const std::vector<std::string>& texts);

}  // namespace fenx
