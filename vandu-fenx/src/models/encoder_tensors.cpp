/*
 * Turns tokenizer encodings into the int64 inputs an encoder session takes, and turns its float
 * outputs back into one vector per text. pack_token_batch pads every encoding to the longest one,
 * and encoder_inputs wraps the padded arrays as named tensors. After the run, one of the two
 * pooling functions slices a vector per row out of the output, and scale_to_unit_length then
 * normalizes each vector in place.
 */
#include "models/encoder_tensors.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace fenx {

namespace {

// Smallest norm a vector is divided by.
constexpr float kMinNorm = 1e-12f;

std::string rows_message(size_t held, size_t wanted) {
  return "embedding output holds " + std::to_string(held) + " rows for " + std::to_string(wanted) + " texts";
}

// Dimension sizes are never negative in a valid output; a negative one is
// read as empty so that the size checks below refuse it.
size_t dimension(const F32Tensor& t, size_t axis) {
  return t.shape[axis] < 0 ? 0 : static_cast<size_t>(t.shape[axis]);
}

}  // namespace

// Example: encodings of 3 and 5 ids give width 5. Row 0 fills slots 0–2 and keeps id 0 with mask 0
// in slots 3–4, and row 1 fills slots 5–9. No encodings give 0 rows, width 0 and empty arrays.
TokenBatch pack_token_batch(const std::vector<tok::Encoding>& encodings) {
  TokenBatch batch;
  batch.rows = encodings.size();
  for (const tok::Encoding& e : encodings) batch.width = std::max(batch.width, e.ids.size());
  batch.ids.assign(batch.rows * batch.width, 0);
  batch.mask.assign(batch.rows * batch.width, 0);
  for (size_t row = 0; row < batch.rows; ++row) {
    const tok::Encoding& e = encodings[row];
    const size_t base = row * batch.width;
    for (size_t i = 0; i < e.ids.size(); ++i) {
      batch.ids[base + i] = e.ids[i];
      // A mask shorter than its ids marks the remaining real tokens as attended.
      batch.mask[base + i] = i < e.attention_mask.size() ? e.attention_mask[i] : 1;
    }
  }
  return batch;
}

std::vector<InputTensor> encoder_inputs(const TokenBatch& batch, bool with_token_types) {
  const std::vector<int64_t> shape{static_cast<int64_t>(batch.rows), static_cast<int64_t>(batch.width)};
  std::vector<InputTensor> inputs;
  inputs.push_back(InputTensor::i64("input_ids", shape, batch.ids));
  inputs.push_back(InputTensor::i64("attention_mask", shape, batch.mask));
  if (with_token_types)
    inputs.push_back(InputTensor::i64("token_type_ids", shape, std::vector<int64_t>(batch.ids.size(), 0)));
  return inputs;
}

Result<std::vector<Vector>> pool_sentence_rows(const F32Tensor& output, size_t rows, size_t keep) {
  if (output.shape.size() < 2) return make_error("unexpected gemma embedding shape");
  const size_t width = dimension(output, 1);
  // held is the number of rows the data really covers; shape [3, 768] with 2304 values holds 3.
  // Both held and the declared batch size must reach `rows` before any row is sliced out.
  const size_t held = width == 0 ? dimension(output, 0) : output.data.size() / width;
  if (std::min(held, dimension(output, 0)) < rows) return make_error(rows_message(held, rows));
  const size_t kept = std::min(width, keep);
  std::vector<Vector> vectors;
  vectors.reserve(rows);
  for (size_t row = 0; row < rows; ++row) {
    // Rows start every `width` values even when fewer are kept: with width 768 and keep 256, row 1
    // is values 768–1023.
    auto first = output.data.begin() + static_cast<std::ptrdiff_t>(row * width);
    vectors.emplace_back(first, first + static_cast<std::ptrdiff_t>(kept));
  }
  return vectors;
}

Result<std::vector<Vector>> pool_first_token(const F32Tensor& output, size_t rows) {
  if (output.shape.size() != 3)
    return make_error("unexpected embedding shape: expected [batch, tokens, hidden]");
  const size_t length = dimension(output, 1);
  const size_t hidden = dimension(output, 2);
  const size_t stride = length * hidden;
  // Example: shape [2, 7, 384] gives stride 2688, so row 1's vector is values 2688–3071, the
  // hidden state of its first token. A zero length or hidden size counts as holding no rows.
  const size_t held = stride == 0 ? 0 : std::min(dimension(output, 0), output.data.size() / stride);
  if (held < rows) return make_error(rows_message(held, rows));
  std::vector<Vector> vectors;
  vectors.reserve(rows);
  for (size_t row = 0; row < rows; ++row) {
    auto first = output.data.begin() + static_cast<std::ptrdiff_t>(row * stride);
    vectors.emplace_back(first, first + static_cast<std::ptrdiff_t>(hidden));
  }
  return vectors;
}

void scale_to_unit_length(Vector& vector) {
  float sum = 0.0f;
  for (float v : vector) sum += v * v;
  // Example: [3, 4] has norm 5 and becomes [0.6, 0.8].
  const float norm = std::max(std::sqrt(sum), kMinNorm);
  for (float& v : vector) v /= norm;
}

}  // namespace fenx
