/*
 * Implements LabelerModel from a shared ScriptedCalls: the test fills the script fields, hands the
 * same shared_ptr to the model, and afterwards reads what each call appended. splits_cleanly,
 * prime_prefix and generate record their arguments before returning a scripted error, so failed
 * calls are still counted. Token counts and positions are byte lengths of the texts, and
 * generation returns the queued replies in order. scripted_labeler wraps the model in a
 * QwenLabeler for tests of the labeler itself.
 */
#pragma once
// A labeler model that answers from a script and records every call, so the
// labeler's priming, prompts and limits can be checked without model files.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "stage_b/labeler/labeler.h"

namespace fenx::testing {

struct ScriptedCalls {
  // Script.
  bool vision = true;
  bool splits_cleanly = true;
  std::optional<std::string> split_error;
  std::optional<std::string> prime_error;
  std::optional<std::string> generate_error;
  uint32_t image_tokens = 4;
  std::deque<std::string> replies;  // one per generation; "" once used up

  // Record.
  std::vector<std::string> split_prefixes;
  std::vector<std::string> split_samples;
  std::vector<std::string> primed;
  std::vector<uint32_t> encode_budgets;
  // One record per generate call; the optional fields stay empty when no prefix or image was
  // passed.
  struct GenerateCall {
    std::string prompt;
    uint64_t max_new_tokens = 0;
    std::optional<std::string> prefix_text;  // the primed prefix handed in, if any
    std::optional<uint32_t> image_tokens;
  };
  std::vector<GenerateCall> generations;
};

class ScriptedLabelerModel final : public LabelerModel {
 public:
  explicit ScriptedLabelerModel(std::shared_ptr<ScriptedCalls> calls) : calls_(std::move(calls)) {}

  const std::string& model_id() const override { return id_; }
  bool has_vision() const override { return calls_->vision; }

  Result<bool> splits_cleanly(std::string_view prefix, std::string_view sample) override {
    calls_->split_prefixes.emplace_back(prefix);
    calls_->split_samples.emplace_back(sample);
    if (calls_->split_error) return make_error(*calls_->split_error);
    return calls_->splits_cleanly;
  }

  Result<PrimedPrefix> prime_prefix(const std::string& prefix) override {
    calls_->primed.push_back(prefix);
    if (calls_->prime_error) return make_error(*calls_->prime_error);
    PrimedPrefix p;
    p.text = prefix;
    // A prefix counts one token per byte, so "abc" gives 3 tokens and next position 3.
    p.token_count = prefix.size();
    p.next_position = static_cast<int64_t>(prefix.size());
    return p;
  }

  Result<VisionFeatures> encode_image(const DecodedImage&, uint32_t pixel_budget) override {
    calls_->encode_budgets.push_back(pixel_budget);
    VisionFeatures f;
    // The image content is ignored: the features are one row of image_tokens tokens, each 1024
    // zero floats, and this call never fails.
    f.token_count = calls_->image_tokens;
    f.grid_h = 1;
    f.grid_w = calls_->image_tokens;
    f.features.assign(size_t{calls_->image_tokens} * 1024, 0.0f);
    return f;
  }

  Result<Generation> generate(std::string_view prompt, uint64_t max_new_tokens, const PrimedPrefix* prefix,
                              const VisionFeatures* image) override {
    ScriptedCalls::GenerateCall call{std::string(prompt), max_new_tokens, std::nullopt, std::nullopt};
    if (prefix) call.prefix_text = prefix->text;
    if (image) call.image_tokens = image->token_count;
    calls_->generations.push_back(std::move(call));
    if (calls_->generate_error) return make_error(*calls_->generate_error);
    Generation g;
    if (!calls_->replies.empty()) {
      g.text = calls_->replies.front();
      calls_->replies.pop_front();
    }
    // Prompt tokens exclude the primed prefix: a 10-byte prompt with a 4-byte prefix counts 6.
    g.prompt_tokens = prompt.size() - (prefix ? prefix->text.size() : 0);
    g.generated_tokens = g.text.size();
    // Fixed timings keep the reported latencies the same on every run.
    g.ttft_ms = 3;
    g.total_ms = 9;
    return g;
  }

 private:
  std::shared_ptr<ScriptedCalls> calls_;
  std::string id_ = "scripted@1";
};

// Gives the labeler a fresh scripted model; the caller keeps its own copy of calls to script and
// inspect it.
inline std::unique_ptr<QwenLabeler> scripted_labeler(std::shared_ptr<ScriptedCalls> calls) {
  return std::make_unique<QwenLabeler>(std::make_unique<ScriptedLabelerModel>(std::move(calls)));
}

}  // namespace fenx::testing
