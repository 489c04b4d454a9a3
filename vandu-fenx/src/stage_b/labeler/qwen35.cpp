#include "stage_b/labeler/qwen35.h"

#include <algorithm>
#include <chrono>

#include "models/onnx_runtime.h"
#include "models/speed.h"
#include "models/tensor_needs.h"
#include "stage_b/labeler/qwen_decoder_run.h"
#include "stage_b/labeler/qwen_image_input.h"
#include "stage_b/labeler/qwen_image_rows.h"
#include "stage_b/labeler/qwen_logits.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDecoderFile = "qwen35-decoder-merged.q4f16.onnx";
constexpr std::string_view kEmbedderFile = "qwen35-embed-tokens.q4f16.onnx";
constexpr std::string_view kVisionFile = "qwen35-vision-encoder.q4f16.onnx";
constexpr std::string_view kTokenizerFile = "qwen35-tokenizer.json";

constexpr uint32_t kStopTokens[] = {248044, 248046};
constexpr size_t kPrimeChunk = 64;

using Clock = std::chrono::steady_clock;

uint64_t elapsed_ms(Clock::time_point start) {
  const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count();
  return nanos <= 0 ? 0 : static_cast<uint64_t>(nanos) / 1'000'000;
}

bool is_stop_token(uint32_t id) {
  for (uint32_t stop : kStopTokens)
    if (id == stop) return true;
  return false;
}

// The speed setting is read for every session, as the loader builds each.
Result<InferenceSession> build_labeler_session(const fs::path& folder, std::string_view file) {
  return build_session(folder / file, thread_count(current_speed()));
}

// The greedy pick from the last row of a run's logits, read in place when
// they are float16 (the registry's export) and copied when float32.
Result<uint32_t> pick_next_token(const SessionOutput& logits_output) {
  if (auto halves = view_f16_tensor(logits_output); halves.ok()) {
    auto row = last_logits_row(halves->shape, halves->count);
    if (!row) return std::move(row).take_error();
    return pick_greedy_token(halves->data + row->offset, row->width);
  }
  auto floats = read_float_tensor(logits_output);
  if (!floats) return std::move(floats).take_error();
  auto row = last_logits_row(floats->shape, floats->data.size());
  if (!row) return std::move(row).take_error();
  return pick_greedy_token(floats->data.data() + row->offset, row->width);
}

constexpr std::string_view kStageName = "the labeler";

// Token ids in and one float row of the hidden width per id out.
Status check_embedder(const InferenceSession& embedder) {
  if (Status fits = check_input(embedder, "input_ids", TensorNeed{id_elements(), {1, -1}}, kStageName); !fits)
    return fits;
  return check_output(embedder, "inputs_embeds",
                      TensorNeed{float_elements(), {1, -1, static_cast<int64_t>(kQwenHiddenWidth)}},
                      kStageName);
}

// Patch rows in, grid [1, 3], one feature row of the hidden width per
// merged token out.
Status check_vision(const InferenceSession& vision) {
  if (Status fits =
          check_input(vision, "pixel_values",
                      TensorNeed{float_elements(), {-1, static_cast<int64_t>(kQwenPatchValues)}}, kStageName);
      !fits)
    return fits;
  if (Status fits = check_input(vision, "image_grid_thw", TensorNeed{id_elements(), {1, 3}}, kStageName);
      !fits)
    return fits;
  return check_output(vision, "image_features",
                      TensorNeed{float_elements(), {-1, static_cast<int64_t>(kQwenHiddenWidth)}}, kStageName);
}

}  // namespace

Result<Qwen35> load_qwen35(const fs::path& models_folder, bool with_vision) {
  if (auto failed = onnxruntime_error(models_folder)) return make_error(*failed);
  auto decoder = build_labeler_session(models_folder, kDecoderFile);
  if (!decoder) return std::move(decoder).take_error();
  auto empty_cache = declared_decoder_cache(*decoder);
  if (!empty_cache) return std::move(empty_cache).take_error();
  auto embedder = build_labeler_session(models_folder, kEmbedderFile);
  if (!embedder) return std::move(embedder).take_error();
  if (Status fits = check_embedder(*embedder); !fits) return std::move(fits).take_error();
  std::optional<InferenceSession> vision;
  if (with_vision) {
    auto built = build_labeler_session(models_folder, kVisionFile);
    if (!built) return std::move(built).take_error();
    if (Status fits = check_vision(*built); !fits) return std::move(fits).take_error();
    vision.emplace(std::move(*built));
  }
  const fs::path tokenizer_path = models_folder / kTokenizerFile;
  auto tokenizer = tok::Tokenizer::from_file(tokenizer_path.string());
  if (!tokenizer) return make_error("load " + tokenizer_path.string() + ": " + tokenizer.error());
  return Qwen35{std::move(*tokenizer), std::string(kLabelerModelId),
                std::move(*decoder),   std::move(*embedder),
                std::move(vision),     std::move(*empty_cache)};
}

Result<std::vector<uint32_t>> tokenize_prompt(const Qwen35& model, std::string_view text) {
  tok::EncodeOptions options;
  options.add_special_tokens = false;
  options.match_added_tokens = true;
  auto encoding = model.tokenizer.encode(text, options);
  if (!encoding) return std::move(encoding).take_error();
  return std::move(encoding->ids);
}

Result<std::vector<float>> embed_token_ids(Qwen35& model, const std::vector<uint32_t>& ids) {
  if (ids.empty()) return std::vector<float>{};
  const std::vector<int64_t> wide(ids.begin(), ids.end());
  auto outputs = model.embedder.run(
      {InputTensor::i64("input_ids", {1, static_cast<int64_t>(ids.size())}, wide)}, {"inputs_embeds"});
  if (!outputs) return std::move(outputs).take_error();
  auto embeds = read_float_tensor(outputs->front());
  if (!embeds) return std::move(embeds).take_error();
  const size_t expected = ids.size() * kQwenHiddenWidth;
  if (embeds->data.size() != expected)
    return make_error("inputs_embeds holds " + std::to_string(embeds->data.size()) + " values, " +
                      std::to_string(ids.size()) + " tokens need " + std::to_string(expected));
  return std::move(embeds->data);
}

Result<PrimedPrefix> prime_prefix(Qwen35& model, const std::string& prefix) {
  auto ids = tokenize_prompt(model, prefix);
  if (!ids) return std::move(ids).take_error();
  auto rows = embed_token_ids(model, *ids);
  if (!rows) return std::move(rows).take_error();
  const size_t n = ids->size();
  const PositionIds positions = mrope_positions(*ids, {}, 0);
  DecoderCache cache = model.empty_cache;
  for (size_t start = 0; start < n; start += kPrimeChunk) {
    const size_t end = std::min(n, start + kPrimeChunk);
    std::vector<float> chunk(rows->begin() + static_cast<ptrdiff_t>(start * kQwenHiddenWidth),
                             rows->begin() + static_cast<ptrdiff_t>(end * kQwenHiddenWidth));
    auto outputs = run_decoder(model.decoder, std::move(chunk), static_cast<int64_t>(end),
                               position_slice(positions.rows, start, end), cache);
    if (!outputs) return std::move(outputs).take_error();
    if (auto updated = update_cache(cache, *outputs); !updated) return std::move(updated).take_error();
  }
  return PrimedPrefix{std::move(cache), prefix, n, positions.next_position};
}

Result<bool> splits_cleanly(const Qwen35& model, std::string_view prefix, std::string_view sample) {
  std::string joined(prefix);
  joined += sample;
  auto whole = tokenize_prompt(model, joined);
  if (!whole) return std::move(whole).take_error();
  auto head = tokenize_prompt(model, prefix);
  if (!head) return std::move(head).take_error();
  auto tail = tokenize_prompt(model, sample);
  if (!tail) return std::move(tail).take_error();
  if (whole->size() != head->size() + tail->size()) return false;
  return std::equal(head->begin(), head->end(), whole->begin()) &&
         std::equal(tail->begin(), tail->end(), whole->begin() + static_cast<ptrdiff_t>(head->size()));
}

std::string build_chat_prompt(std::string_view system_prompt, std::string_view user_text,
                              uint32_t image_token_count) {
  constexpr std::string_view kImagePad = "<|image_pad|>";
  std::string prompt = "<|im_start|>system\n";
  prompt += system_prompt;
  prompt += "<|im_end|>\n<|im_start|>user\n";
  if (image_token_count > 0) {
    prompt += "<|vision_start|>";
    for (uint32_t i = 0; i < image_token_count; ++i) prompt += kImagePad;
    prompt += "<|vision_end|>";
  }
  prompt += user_text;
  // The assistant turn opens with an empty reasoning block, so the reply
  // starts with the answer itself.
  prompt += "<|im_end|>\n<|im_start|>assistant\n<think>\n\n</think>\n\n";
  return prompt;
}

Result<Generation> generate(Qwen35& model, std::string_view prompt, uint64_t max_new_tokens,
                            const PrimedPrefix* prefix, const VisionFeatures* image) {
  const Clock::time_point start_time = Clock::now();
  std::string_view rest = prompt;
  if (prefix) {
    if (!prompt.starts_with(prefix->text)) return make_error("prompt does not start with the primed prefix");
    rest.remove_prefix(prefix->text.size());
  }
  auto ids = tokenize_prompt(model, rest);
  if (!ids) return std::move(ids).take_error();
  auto embedded = embed_token_ids(model, *ids);
  if (!embedded) return std::move(embedded).take_error();
  std::vector<float> rows = std::move(*embedded);

  std::vector<ImageGrid> grids;
  if (image) {
    if (auto placed = place_image_features(rows, *ids, *image); !placed)
      return std::move(placed).take_error();
    grids.push_back({image->grid_t, image->grid_h, image->grid_w});
  }

  DecoderCache cache = prefix ? prefix->cache : model.empty_cache;
  int64_t seen = prefix ? static_cast<int64_t>(prefix->token_count) : 0;
  PositionIds positions = mrope_positions(*ids, grids, prefix ? prefix->next_position : 0);
  int64_t next_position = positions.next_position;
  std::vector<int64_t> position_rows = std::move(positions.rows);

  Generation out;
  out.prompt_tokens = ids->size();
  std::vector<uint32_t> generated;
  bool first_run = true;
  while (generated.size() < max_new_tokens) {
    if (rows.empty()) return make_error("prompt has no tokens to run");
    seen += static_cast<int64_t>(rows.size() / kQwenHiddenWidth);
    auto outputs = run_decoder(model.decoder, std::move(rows), seen, position_rows, cache);
    if (!outputs) return std::move(outputs).take_error();
    if (first_run) out.ttft_ms = elapsed_ms(start_time);
    first_run = false;
    auto token = pick_next_token(outputs->front());
    if (!token) return std::move(token).take_error();
    if (is_stop_token(*token)) break;
    generated.push_back(*token);
    if (auto updated = update_cache(cache, *outputs); !updated) return std::move(updated).take_error();
    auto next_rows = embed_token_ids(model, {*token});
    if (!next_rows) return std::move(next_rows).take_error();
    rows = std::move(*next_rows);
    position_rows.assign(3, next_position);
    ++next_position;
  }

  auto text = model.tokenizer.decode(generated, false);
  if (!text) return std::move(text).take_error();
  out.text = std::move(*text);
  out.generated_tokens = generated.size();
  out.total_ms = elapsed_ms(start_time);
  return out;
}

}  // namespace fenx
