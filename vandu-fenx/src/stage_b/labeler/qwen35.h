#pragma once
// The small vision-language model behind the labeler: its three networks
// (token embedding, decoder, optional vision encoder) and tokenizer, the
// decoder's mixed cache, a primed prompt prefix, the chat prompt and greedy
// generation from a prompt that may carry one image.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "models/inference_session.h"
#include "stage_b/labeler/qwen_vision.h"
#include "tokenizer/tokenizer.h"
#include "util/result.h"

namespace fenx {

inline constexpr std::string_view kLabelerModelId = "qwen3.5-0.8b@q4f16";

struct CacheTensor {
  std::string past_name;
  std::string present_name;
  // As the decoder declares the past input: the published exports keep the
  // keys and values in float16 and some keep the recurrent states in float32.
  TensorElement element = TensorElement::f16;
  std::vector<int64_t> shape;
  std::vector<std::byte> bytes;  // the values in `element`'s width, row-major
};

// 48 tensors, layer 0 to 23: conv then recurrent for a linear-attention
// layer, key then value for a full-attention layer.
using DecoderCache = std::vector<CacheTensor>;

struct Qwen35 {
  tok::Tokenizer tokenizer;
  std::string model_id;
  InferenceSession decoder;
  InferenceSession embedder;
  std::optional<InferenceSession> vision;
  // The empty cache in the element types the decoder declares, checked at
  // load; every priming and generation without a prefix starts from it.
  std::vector<CacheTensor> empty_cache;
};

struct PrimedPrefix {
  DecoderCache cache;
  std::string text;
  uint64_t token_count = 0;
  int64_t next_position = 0;
};

struct Generation {
  std::string text;
  uint64_t prompt_tokens = 0;
  uint64_t generated_tokens = 0;
  uint64_t ttft_ms = 0;
  uint64_t total_ms = 0;
};

Result<Qwen35> load_qwen35(const std::filesystem::path& models_folder, bool with_vision);
Result<std::vector<uint32_t>> tokenize_prompt(const Qwen35& model, std::string_view text);
Result<std::vector<float>> embed_token_ids(Qwen35& model, const std::vector<uint32_t>& ids);
// The empty cache with every tensor in float16.
DecoderCache new_decoder_cache();
Result<PrimedPrefix> prime_prefix(Qwen35& model, const std::string& prefix);
Result<bool> splits_cleanly(const Qwen35& model, std::string_view prefix, std::string_view sample);
std::string build_chat_prompt(std::string_view system_prompt, std::string_view user_text,
                              uint32_t image_token_count);
Result<Generation> generate(Qwen35& model, std::string_view prompt, uint64_t max_new_tokens,
                            const PrimedPrefix* prefix, const VisionFeatures* image);

}  // namespace fenx
