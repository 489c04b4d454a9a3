#pragma once
// The labeler: a short title and a few topic tags for a text or an image,
// written by the small vision-language model. Each of its two system prompts
// is run through the decoder once, on first use, and the primed state is
// reused by every later item of the command.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "image/decoded_image.h"
#include "record/learned_stages.h"
#include "stage_b/labeler/qwen35.h"
#include "stage_b/labeler/qwen_vision.h"
#include "util/result.h"

namespace fenx {

// Characters (not bytes) of an item text that go into the prompt.
inline constexpr size_t kLabelTextChars = 2000;
inline constexpr uint64_t kTextReplyTokens = 60;
inline constexpr uint64_t kImageReplyTokens = 48;
inline constexpr std::string_view kImageUserText = "Label this image.";

// What the labeler needs of its model. The loaded Qwen3.5 model provides it;
// tests can script one.
class LabelerModel {
 public:
  virtual ~LabelerModel() = default;
  virtual const std::string& model_id() const = 0;
  virtual bool has_vision() const = 0;
  virtual Result<bool> splits_cleanly(std::string_view prefix, std::string_view sample) = 0;
  virtual Result<PrimedPrefix> prime_prefix(const std::string& prefix) = 0;
  virtual Result<VisionFeatures> encode_image(const DecodedImage& image, uint32_t pixel_budget) = 0;
  virtual Result<Generation> generate(std::string_view prompt, uint64_t max_new_tokens,
                                      const PrimedPrefix* prefix, const VisionFeatures* image) = 0;
};

// The chat prompt up to the user's text, primed when the sample splits
// cleanly after it; nothing (no error) when it does not, since generation
// tokenizes the rest of the prompt on its own.
Result<std::optional<PrimedPrefix>> prime_system_prompt(LabelerModel& model, std::string_view system_prompt,
                                                        std::string_view sample);

// REQUIRES: one call at a time; every call may fill a primed prompt.
class QwenLabeler final : public Labeler {
 public:
  explicit QwenLabeler(std::unique_ptr<LabelerModel> model) : model_(std::move(model)) {}

  const std::string& model_id() const override { return model_->model_id(); }
  // Nothing, without running the model, when the text is blank.
  Result<std::optional<LabelReply>> label_text(const std::string& text) override;
  Result<std::optional<LabelReply>> label_image(const DecodedImage& image) override;
  // The text prompt's generation, unparsed; blank texts are run as well.
  Result<Generation> label_text_raw(const std::string& text);

  bool text_primed() const { return text_prefix_.has_value(); }
  bool image_primed() const { return image_prefix_.has_value(); }

 private:
  Result<Generation> generate_for_text(std::string_view item);

  std::unique_ptr<LabelerModel> model_;
  std::optional<PrimedPrefix> text_prefix_;
  std::optional<PrimedPrefix> image_prefix_;
  uint32_t max_pixels_ = kLabelerPixelBudget;
};

// The Qwen3.5 model from the models folder, with or without its vision
// encoder, behind a labeler whose prompts are not primed yet.
Result<std::unique_ptr<QwenLabeler>> load_labeler(const std::filesystem::path& models_folder,
                                                  bool with_vision);

}  // namespace fenx
