#include "stage_b/labeler/qwen_decoder_run.h"

#include <cstring>

#include "models/tensor_needs.h"
#include "util/float16.h"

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

size_t element_bytes(TensorElement element) {
  return element == TensorElement::f32 ? sizeof(float) : sizeof(uint16_t);
}

size_t value_count(const std::vector<int64_t>& shape) {
  size_t count = 1;
  for (int64_t d : shape) count *= static_cast<size_t>(d);
  return count;
}

// Zero is all zero bits in both float widths.
CacheTensor empty_tensor(std::string_view past, std::string_view present, size_t layer,
                         std::vector<int64_t> shape) {
  const size_t count = value_count(shape);
  return {with_layer(past, layer), with_layer(present, layer), TensorElement::f16, std::move(shape),
          std::vector<std::byte>(count * sizeof(uint16_t))};
}

constexpr std::string_view kStageName = "the labeler";

// The present output in the cache tensor's element type: copied as it is
// when the decoder answers in the type it takes, else converted.
Result<RawTensor> present_tensor(const SessionOutput& output, TensorElement element) {
  auto raw = extract_raw_tensor(output);
  if (!raw) return std::move(raw).take_error();
  if (raw->element_type == static_cast<int>(element)) return raw;
  auto floats = read_float_tensor(output);
  if (!floats) return std::move(floats).take_error();
  RawTensor converted{static_cast<int>(element), std::move(floats->shape),
                      std::vector<std::byte>(floats->data.size() * element_bytes(element))};
  if (element == TensorElement::f32) {
    std::memcpy(converted.bytes.data(), floats->data.data(), converted.bytes.size());
  } else {
    for (size_t i = 0; i < floats->data.size(); ++i) {
      const uint16_t half = float_to_half(floats->data[i]);
      std::memcpy(converted.bytes.data() + i * sizeof(uint16_t), &half, sizeof(uint16_t));
    }
  }
  return converted;
}

}  // namespace

Result<DecoderCache> declared_decoder_cache(const InferenceSession& decoder) {
  const TensorNeed embeds{float_elements(), {1, -1, static_cast<int64_t>(kQwenHiddenWidth)}};
  const TensorNeed mask{id_elements(), {1, -1}};
  const TensorNeed positions{id_elements(), {static_cast<int64_t>(kPositionRows), 1, -1}};
  const TensorNeed logits{float_elements(), {1, -1, -1}};
  if (Status fits = check_input(decoder, "inputs_embeds", embeds, kStageName); !fits)
    return std::move(fits).take_error();
  if (Status fits = check_input(decoder, "attention_mask", mask, kStageName); !fits)
    return std::move(fits).take_error();
  if (Status fits = check_input(decoder, "position_ids", positions, kStageName); !fits)
    return std::move(fits).take_error();
  // Logits of another rank are the generation's "unexpected logits shape";
  // a declaration says so before any run.
  if (Status fits = check_output(decoder, "logits", logits, kStageName); !fits) {
    const TensorDeclaration* declared = decoder.output("logits");
    if (!declared || !declared->tensor) return std::move(fits).take_error();
    std::string shape = "[";
    for (size_t i = 0; i < declared->shape.size(); ++i)
      shape +=
          (i ? ", " : "") + (declared->shape[i] < 0 ? std::string("?") : std::to_string(declared->shape[i]));
    return make_error("unexpected logits shape " + shape + "]: " + fits.error());
  }
  DecoderCache cache = new_decoder_cache();
  for (CacheTensor& tensor : cache) {
    std::vector<int64_t> open(tensor.shape.size(), -1);
    const TensorNeed state{float_elements(), open};
    if (Status fits = check_input(decoder, tensor.past_name, state, kStageName); !fits)
      return std::move(fits).take_error();
    if (Status fits = check_output(decoder, tensor.present_name, state, kStageName); !fits)
      return std::move(fits).take_error();
    tensor.element = static_cast<TensorElement>(decoder.input(tensor.past_name)->element_type);
    tensor.bytes.assign(value_count(tensor.shape) * element_bytes(tensor.element), std::byte{0});
  }
  return cache;
}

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
    inputs.push_back(InputTensor{tensor.past_name, tensor.element, tensor.shape, std::move(tensor.bytes)});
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
    auto present = present_tensor(outputs[i + 1], cache[i].element);
    if (!present) return std::move(present).take_error();
    cache[i].shape = std::move(present->shape);
    cache[i].bytes = std::move(present->bytes);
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
