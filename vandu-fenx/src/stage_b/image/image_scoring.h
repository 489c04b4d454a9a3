#pragma once
// Scoring one decoded image with the loaded image stage: B-image votes for
// the image categories, the content tags that beat the background prompts,
// and the image's embedding.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/decoded_image.h"
#include "record/learned_stages.h"
#include "stage_b/image/image_stage.h"
#include "stage_b/image/prompt_bank.h"
#include "util/result.h"

namespace fenx {

using ChannelConstants = std::array<float, 3>;  // red, green, blue

// The vision tower reads plain 0..1 values; a full CLIP model reads them
// standardised with the published CLIP means and deviations.
inline constexpr uint32_t kVisionTowerSide = 256;
inline constexpr uint32_t kFullClipSide = 224;
inline constexpr ChannelConstants kNoShift = {0.0f, 0.0f, 0.0f};
inline constexpr ChannelConstants kUnitScale = {1.0f, 1.0f, 1.0f};
inline constexpr ChannelConstants kClipMeans = {0.48145466f, 0.4578275f, 0.40821073f};
inline constexpr ChannelConstants kClipStds = {0.26862954f, 0.26130258f, 0.27577711f};

// How an image of width x height is brought to side x side: scaled so that
// its shorter side is `side` (neither side below it), then centre-cropped.
struct ClipResizePlan {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t crop_x = 0;
  uint32_t crop_y = 0;
};
ClipResizePlan clip_resize_plan(uint32_t width, uint32_t height, uint32_t side);

// The side x side crop as three planes (red, green, blue), each value
// (v / 255 - mean) / std. Alpha is dropped, not blended. Fails only when the
// scaled image would be too large to hold.
Result<std::vector<float>> preprocess_clip_image(const DecodedImage& image, uint32_t side,
                                                 const ChannelConstants& means, const ChannelConstants& stds);

// What the votes and tags are read from.
struct PromptVerdict {
  std::vector<Signal> votes;
  std::vector<std::string> tags;
};

// One logit per prompt row: category probabilities, votes and tags. Fails
// when there are fewer logits than the bank's rows need.
Result<PromptVerdict> judge_prompt_logits(const PromptBank& bank, const std::vector<float>& logits);

// 100 x the dot product of each row of `row_embeds` with the image vector,
// over the shorter of the two lengths.
std::vector<float> vision_tower_logits(const std::vector<float>& row_embeds, size_t dim,
                                       const std::vector<float>& image_vector);

Result<ImageScores> score_image(LoadedImageStage& stage, const DecodedImage& image);

// The loaded stage as the item pipeline holds it.
class ClipImageStage final : public ImageStage {
 public:
  explicit ClipImageStage(LoadedImageStage stage) : stage_(std::move(stage)) {}
  const std::string& model_id() const override { return stage_.model; }
  Result<ImageScores> score_image(const DecodedImage& image) override;

 private:
  LoadedImageStage stage_;
};

}  // namespace fenx
