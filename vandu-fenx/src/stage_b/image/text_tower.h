#pragma once
// The image model's separate text tower, which embeds prompt rows. It is
// loaded only when neither the prompt cache nor the built-in asset holds the
// rows of the taxonomy in force.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "util/result.h"

namespace fenx {

// Both towers of the image model work on 77-token texts.
inline constexpr size_t kClipContextTokens = 77;
inline constexpr uint64_t kImageSessionThreads = 2;

struct PromptEmbeddings {
  uint64_t dim = 0;
  std::vector<float> values;  // one unit row of `dim` values per text, row after row
};

// Embeds the texts exactly as written with "mobileclip2-s2.text.onnx" and
// "mobileclip2-s2.tokenizer.json" from the models folder.
Result<PromptEmbeddings> embed_with_text_tower(const std::filesystem::path& models_dir,
                                               const std::vector<std::string>& texts);

// Each run of `dim` values scaled to unit length (see scale_to_unit_length).
void scale_rows_to_unit_length(std::vector<float>& values, size_t dim);

}  // namespace fenx
