#pragma once
// The tensor side of the text encoder: token encodings packed into the
// model's [B, L] inputs, and the model's outputs pooled into one unit-length
// vector per text.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "models/f32_tensor.h"
#include "models/inference_session.h"
#include "tokenizer/encoding.h"
#include "util/result.h"

namespace fenx {

using Vector = std::vector<float>;  // also declared by the stage interfaces

// Row-major [rows, width] token ids and attention masks. Rows shorter than the
// longest encoding are left-aligned and end in id 0 with mask 0.
struct TokenBatch {
  size_t rows = 0;
  size_t width = 0;
  std::vector<int64_t> ids;
  std::vector<int64_t> mask;
};

TokenBatch pack_token_batch(const std::vector<tok::Encoding>& encodings);

// "input_ids", "attention_mask" and, when asked for, an all-zero
// "token_type_ids" of the same shape, in that order.
std::vector<InputTensor> encoder_inputs(const TokenBatch& batch, bool with_token_types);

// A [B, D] sentence-embedding output: the first `keep` values of each of the
// first `rows` rows (all D when D is smaller).
Result<std::vector<Vector>> pool_sentence_rows(const F32Tensor& output, size_t rows, size_t keep);

// A [B, L, H] hidden-state output: the H values of each row's first token.
Result<std::vector<Vector>> pool_first_token(const F32Tensor& output, size_t rows);

// Divides every value by max(Euclidean norm, 1e-12), so that an all-zero
// vector stays zero instead of turning into NaN.
void scale_to_unit_length(Vector& vector);

}  // namespace fenx
