/*
 * Generates labels with the chat model, for text and for images, reusing a primed system-prompt
 * prefix when the model allows it. Each kind has its own slot, filled lazily by ensure_primed
 * through prime_system_prompt. generate then receives the slot's prefix, or null while the slot is
 * empty, along with the full chat prompt. Replies go through parse_label_reply, so an unusable
 * reply gives no label rather than an error.
 */
#include "stage_b/labeler/labeler.h"

#include "stage_b/labeler/label_reply.h"
#include "stage_b/labeler/labeler_prompts.h"
#include "util/unicode_space.h"

namespace fenx {

namespace {

constexpr std::string_view kVisionMissing = "vision tower not loaded";

// The chat prompt's opening up to the user's text; every full prompt built
// with the same system prompt starts with exactly these bytes.
std::string system_prefix(std::string_view system_prompt) {
  std::string prefix = "<|im_start|>system\n";
  prefix += system_prompt;
  prefix += "<|im_end|>\n<|im_start|>user\n";
  return prefix;
}

// Fills an empty slot on the first call whose sample splits cleanly; a slot
// left empty is tried again by the next call with its own sample.
Status ensure_primed(LabelerModel& model, std::optional<PrimedPrefix>& slot, std::string_view system_prompt,
                     std::string_view sample) {
  // A filled slot is kept, so each kind is primed at most once.
  if (slot) return {};
  auto primed = prime_system_prompt(model, system_prompt, sample);
  if (!primed.ok()) return std::move(primed).take_error();
  slot = std::move(primed.value());
  return {};
}

const PrimedPrefix* filled(const std::optional<PrimedPrefix>& slot) { return slot ? &*slot : nullptr; }

}  // namespace

Result<std::optional<PrimedPrefix>> prime_system_prompt(LabelerModel& model, std::string_view system_prompt,
                                                        std::string_view sample) {
  const std::string prefix = system_prefix(system_prompt);
  // Asks whether the prefix splits cleanly with this sample; a no yields an empty optional, which
  // is not an error.
  auto clean = model.splits_cleanly(prefix, sample);
  if (!clean.ok()) return std::move(clean).take_error();
  if (!clean.value()) return std::optional<PrimedPrefix>{};
  auto primed = model.prime_prefix(prefix);
  if (!primed.ok()) return std::move(primed).take_error();
  return std::optional<PrimedPrefix>(std::move(primed.value()));
}

Result<Generation> QwenLabeler::generate_for_text(std::string_view item) {
  if (Status s = ensure_primed(*model_, text_prefix_, text_system_prompt(), item); !s)
    return std::move(s).take_error();
  // The last argument is the image token count, zero for text.
  const std::string prompt = build_chat_prompt(text_system_prompt(), item, 0);
  return model_->generate(prompt, kTextReplyTokens, filled(text_prefix_), nullptr);
}

Result<std::optional<LabelReply>> QwenLabeler::label_text(const std::string& text) {
  const std::string_view item = first_scalars(text, kLabelTextChars);
  // Only the first kLabelTextChars scalars are sent, and blank text gets no label without the
  // model running.
  if (is_blank(item)) return std::optional<LabelReply>{};
  auto generation = generate_for_text(item);
  if (!generation.ok()) return std::move(generation).take_error();
  return parse_label_reply(generation->text);
}

Result<Generation> QwenLabeler::label_text_raw(const std::string& text) {
  // Unlike label_text, blank text is not skipped and the generation comes back unparsed.
  return generate_for_text(first_scalars(text, kLabelTextChars));
}

Result<std::optional<LabelReply>> QwenLabeler::label_image(const DecodedImage& image) {
  // Fails before any priming when the model has no vision part.
  if (!model_->has_vision()) return make_error(std::string(kVisionMissing));
  if (Status s = ensure_primed(*model_, image_prefix_, image_system_prompt(), kImageUserText); !s)
    return std::move(s).take_error();
  // The image is encoded before the prompt is built, because the prompt needs the feature token
  // count.
  auto features = model_->encode_image(image, max_pixels_);
  if (!features.ok()) return std::move(features).take_error();
  const std::string prompt = build_chat_prompt(image_system_prompt(), kImageUserText, features->token_count);
  // The encoded features go to generate alongside the prompt that reserves their token count.
  auto generation = model_->generate(prompt, kImageReplyTokens, filled(image_prefix_), &features.value());
  if (!generation.ok()) return std::move(generation).take_error();
  return parse_label_reply(generation->text);
}

}  // namespace fenx
