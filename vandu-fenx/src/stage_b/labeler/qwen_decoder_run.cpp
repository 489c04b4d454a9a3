#include "stage_b/labeler/qwen_decoder_run.h"

namespace fenx {

namespace {

constexpr size_t kPositionRows = 3;

// Every fourth layer is a full-attention layer (3, 7, ..., 23).
bool is_full_attention(size_t layer) { return (layer + 1) % 4 == 0; }

std::string with_layer(std::string_view format, size_t layer) {
  std::string out;
  const size_t at = format.find("{}");
  out.append(format.substr(0, at));
  out += std::to_string(layer);
  out.append(format.substr(at + 2));
  return out;
}

CacheTensor empty_tensor(std::string_view past, std::string_view present, size_t layer,
                         std::vector<int64_t> shape) {
  size_t count = 1;
  for (int64_t d : shape) count *= static_cast<size_t>(d);
  return {with_layer(past, layer), with_layer(present, layer), std::move(shape),
          std::vector<uint16_t>(count, 0)};
}

}  // namespace

DecoderCache new_decoder_cache() {
  // Linear-attention layers keep a convolution window and a recurrent
  // state; full-attention layers keep keys and values, none before the
  // first token.
  const std::vector<int64_t> conv_shape{1, 6144, 4};
  const std::vector<int64_t> recurrent_shape{1, 16, 128, 128};
  const std::vector<int64_t> attention_shape{1, 2, 0, 256};
  DecoderCache cache;
  cache.reserve(2 * kQwenLayers);
  for (size_t layer = 0; layer < kQwenLayers; ++layer) {
    if (is_full_attention(layer)) {
      cache.push_back(empty_tensor("past_key_values.{}.key", "present.{}.key", layer, attention_shape));
      cache.push_back(empty_tensor("past_key_values.{}.value", "present.{}.value", layer, attention_shape));
    } else {
      cache.push_back(empty_tensor("past_conv.{}", "present_conv.{}", layer, conv_shape));
      cache.push_back(empty_tensor("past_recurrent.{}", "present_recurrent.{}", layer, recurrent_shape));
    }
  }
  return cache;
}

std::vector<InputTensor> decoder_inputs(std::vector<float> rows, int64_t seen,
                                        const std::vector<int64_t>& position_rows) {
  const auto n = static_cast<int64_t>(rows.size() / kQwenHiddenWidth);
  std::vector<InputTensor> inputs;
  inputs.reserve(3 + 2 * kQwenLayers);
  inputs.push_back(InputTensor::f32_moved("inputs_embeds", {1, n, static_cast<int64_t>(kQwenHiddenWidth)},
                                          std::move(rows)));
  inputs.push_back(
      InputTensor::i64("attention_mask", {1, seen}, std::vector<int64_t>(static_cast<size_t>(seen), 1)));
  inputs.push_back(
      InputTensor::i64("position_ids", {static_cast<int64_t>(kPositionRows), 1, n}, position_rows));
  return inputs;
}

void cache_inputs(DecoderCache& cache, std::vector<InputTensor>& inputs) {
  for (CacheTensor& tensor : cache)
    inputs.push_back(InputTensor::f16_moved(tensor.past_name, tensor.shape, std::move(tensor.values)));
}

std::vector<std::string> decoder_output_names(const DecoderCache& cache) {
  std::vector<std::string> names;
  names.reserve(cache.size() + 1);
  names.emplace_back("logits");
  for (const CacheTensor& tensor : cache) names.push_back(tensor.present_name);
  return names;
}

Status update_cache(DecoderCache& cache, const std::vector<SessionOutput>& outputs) {
  if (outputs.size() != cache.size() + 1)
    return make_error("decoder returned " + std::to_string(outputs.size()) + " outputs, expected " +
                      std::to_string(cache.size() + 1));
  for (size_t i = 0; i < cache.size(); ++i) {
    auto present = extract_f16_tensor(outputs[i + 1]);
    if (!present) return std::move(present).take_error();
    cache[i].shape = std::move(present->shape);
    cache[i].values = std::move(present->values);
  }
  return {};
}

std::vector<int64_t> position_slice(const std::vector<int64_t>& rows, size_t begin, size_t end) {
  const size_t n = rows.size() / kPositionRows;
  std::vector<int64_t> out;
  out.reserve(kPositionRows * (end - begin));
  for (size_t row = 0; row < kPositionRows; ++row)
    out.insert(out.end(), rows.begin() + static_cast<ptrdiff_t>(row * n + begin),
               rows.begin() + static_cast<ptrdiff_t>(row * n + end));
  return out;
}

Result<std::vector<SessionOutput>> run_decoder(InferenceSession& decoder, std::vector<float> rows,
                                               int64_t seen, const std::vector<int64_t>& position_rows,
                                               DecoderCache& cache) {
  std::vector<InputTensor> inputs = decoder_inputs(std::move(rows), seen, position_rows);
  cache_inputs(cache, inputs);
  return decoder.run(inputs, decoder_output_names(cache));
}

}  // namespace fenx
