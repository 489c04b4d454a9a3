/*
 * Scores one decoded image with a loaded image stage and turns the model's output into category
 * votes, content tags and an image vector. A vision tower stage gives a unit-length image vector,
 * which is dotted with the stored prompt-row embeddings to make logits. A full CLIP stage gets the
 * prompt ids and mask with the pixels and returns the logits itself, and sometimes an image
 * vector. Either way the logits, one per prompt row, go to judge_prompt_logits: it checks there
 * are enough, softmaxes the category rows into summed votes, and keeps the tags that beat the
 * background prompts. Preprocessing scales so the shorter side fits, centre-crops, and writes
 * planar normalised floats.
 */
#include "stage_b/image/image_scoring.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "image/pixel_layout.h"
#include "image/resize.h"
#include "models/encoder_tensors.h"
#include "util/softmax.h"

namespace fenx {

namespace {

// Dividing an 8-bit channel by this maps it to 0..1.
constexpr float kChannelMax = 255.0f;
constexpr float kVisionLogitScale = 100.0f;
// A category needs this much summed probability for a vote, and no vote
// claims more than the cap.
constexpr float kMinVoteProbability = 0.02f;
constexpr float kMaxVoteScore = 0.92f;
// "people" gives way when "animal" leads it by this many logits: the model
// tends to see people in animal photos.
constexpr float kAnimalOverPeopleMargin = 4.0f;
constexpr const char* kPeopleTag = "people";
constexpr const char* kAnimalTag = "animal";
// Preprocessing steps through the rgb8 crop with this stride and indexes the three-entry means and
// stds by it, so it must equal the rgb8 channel count.
constexpr size_t kPlanes = kImagePlanes;

// Rounds to the nearest integer. Zero, negative and NaN values give 0, and values past the uint32
// range saturate. clip_resize_plan raises the result to at least `side`.
uint32_t round_side(float value) {
  const double rounded = std::round(static_cast<double>(value));
  if (!(rounded > 0.0)) return 0;
  if (rounded >= static_cast<double>(std::numeric_limits<uint32_t>::max()))
    return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(rounded);
}

// Does not check bounds: x + side and y + side must fit inside the image, which the plan from
// clip_resize_plan ensures. Example: width 300, three channels, x 38, y 0; row 1 starts at (1 *
// 300 + 38) * 3 = 1014.
DecodedImage crop(const DecodedImage& image, uint32_t x, uint32_t y, uint32_t side) {
  DecodedImage out;
  out.width = side;
  out.height = side;
  out.layout = image.layout;
  const size_t channels = channel_count(image.layout);
  const size_t row_values = size_t{side} * channels;
  auto copy_rows = [&](const auto& source, auto& target) {
    target.resize(row_values * side);
    for (uint32_t row = 0; row < side; ++row) {
      const size_t from = ((size_t{y} + row) * image.width + x) * channels;
      std::copy_n(source.begin() + static_cast<ptrdiff_t>(from), row_values,
                  target.begin() + static_cast<ptrdiff_t>(row * row_values));
    }
  };
  if (is_float_layout(image.layout))
    copy_rows(image.samples, out.samples);
  else
    copy_rows(image.pixels, out.pixels);
  return out;
}

// Guards crop and resize against a buffer shorter than width x height x channels. Float layouts
// are checked on `samples`, the others on `pixels`.
bool holds_its_samples(const DecodedImage& image) {
  const size_t needed = size_t{image.width} * image.height * channel_count(image.layout);
  return (is_float_layout(image.layout) ? image.samples.size() : image.pixels.size()) >= needed;
}

// Largest value of the rows; NaN never wins, and no rows give minus infinity.
float largest_logit(const std::vector<float>& logits, RowRange rows) {
  float best = -std::numeric_limits<float>::infinity();
  for (size_t i = rows.start; i < rows.end; ++i)
    if (logits[i] > best) best = logits[i];
  return best;
}

// One past the highest row any part of the bank reads. Category rows are logits 0..n-1, and the
// other ranges are half-open.
size_t rows_needed(const PromptBank& bank) {
  size_t needed = std::max(bank.category_rows.size(), bank.background_range.end);
  for (const TagRange& tag : bank.tag_ranges) needed = std::max(needed, tag.rows.end);
  return needed;
}

std::vector<Signal> category_votes(const PromptBank& bank, const std::vector<float>& logits) {
  const size_t n = bank.category_rows.size();
  const std::vector<float> probabilities = softmax(std::vector<float>(logits.begin(), logits.begin() + n));
  // Categories in the order their first row appears.
  std::vector<std::pair<std::string_view, float>> sums;
  for (size_t row = 0; row < n; ++row) {
    const std::string& id = bank.category_rows[row].category;
    auto found = std::find_if(sums.begin(), sums.end(), [&](const auto& sum) { return sum.first == id; });
    if (found == sums.end())
      sums.emplace_back(id, probabilities[row]);
    else
      found->second += probabilities[row];
  }
  std::vector<Signal> votes;
  for (const auto& [id, p] : sums) {
    // Written so that a sum that is not a number makes no vote either.
    if (!(p >= kMinVoteProbability)) continue;
    votes.push_back(make_signal(id, std::min(p, kMaxVoteScore), Stage::b_image, "clip:" + std::string(id)));
  }
  return votes;
}

// An empty background range keeps no tags. Each tag scores sigmoid((best - background) /
// temperature); with best 22, background 20 and temperature 1 that is about 0.88.
std::vector<std::string> kept_tags(const PromptBank& bank, const std::vector<float>& logits) {
  std::vector<std::string> kept;
  if (bank.background_range.empty()) return kept;
  const float background = largest_logit(logits, bank.background_range);
  std::optional<float> people;
  std::optional<float> animal;
  for (const TagRange& tag : bank.tag_ranges) {
    const float best = largest_logit(logits, tag.rows);
    // A tag with no rows has best minus infinity, so its score is 0 and it is never kept.
    const float score = 1.0f / (1.0f + std::exp(-(best - background) / bank.temperature));
    if (score >= bank.threshold) kept.push_back(tag.tag);
    if (tag.tag == kPeopleTag) people = best;
    if (tag.tag == kAnimalTag) animal = best;
  }
  // Example: animal 25 and people 20.5 differ by 4.5, so "people" is removed even when its own
  // score passed the threshold.
  if (people && animal && *animal - *people >= kAnimalOverPeopleMargin)
    std::erase(kept, std::string(kPeopleTag));
  return kept;
}

// Plain 0..1 values at 256 pixels. Unit length makes each later dot product depend only on the
// vector's direction.
Result<std::vector<float>> run_vision_tower(VisionTower& tower, const DecodedImage& image) {
  auto pixels = preprocess_clip_image(image, kVisionTowerSide, kNoShift, kUnitScale);
  // The pixel result already has the return type, so a failure passes through unchanged.
  if (!pixels) return pixels;
  constexpr int64_t side = kVisionTowerSide;
  // The tensor goes in as the model declares it (float32 or float16), and
  // the output chosen at load comes out as floats either way.
  auto outputs = tower.session.run(
      {InputTensor::f32_moved(std::string(kPixelInput), {1, static_cast<int64_t>(kPlanes), side, side},
                              std::move(*pixels))},
      {tower.output});
  if (!outputs) return std::move(outputs).take_error();
  auto vector = read_float_tensor(outputs->front());
  if (!vector) return std::move(vector).take_error();
  scale_to_unit_length(vector->data);
  return std::move(vector->data);
}

// One logit per prompt row, plus the image vector, which stays empty when the model gives none.
struct ClipRun {
  std::vector<float> logits;
  std::vector<float> image_vector;
};

Result<ClipRun> run_full_clip(FullClip& clip, const DecodedImage& image) {
  auto pixels = preprocess_clip_image(image, kFullClipSide, kClipMeans, kClipStds);
  if (!pixels) return std::move(pixels).take_error();
  constexpr int64_t side = kFullClipSide;
  const std::vector<int64_t> grid = {static_cast<int64_t>(clip.rows), static_cast<int64_t>(clip.length)};
  std::vector<std::string> wanted = {std::string(kClipLogitsOutput)};
  // The image vector is requested only when the session declares that output. Logits are requested
  // first, so they come back at index 0.
  const bool has_image_output = clip.session.output(kImageVectorOutput) != nullptr;
  if (has_image_output) wanted.emplace_back(kImageVectorOutput);
  auto outputs = clip.session.run(
      {InputTensor::i64(std::string(kClipIdsInput), grid, clip.ids),
       InputTensor::f32_moved(std::string(kPixelInput), {1, static_cast<int64_t>(kPlanes), side, side},
                              std::move(*pixels)),
       InputTensor::i64(std::string(kClipMaskInput), grid, clip.mask)},
      wanted);
  if (!outputs) return std::move(outputs).take_error();
  auto logits = read_float_tensor(outputs->at(0));
  if (!logits) return std::move(logits).take_error();
  ClipRun run{std::move(logits->data), {}};
  // The image vector is optional: models exported without it still score.
  if (has_image_output && outputs->size() > 1) {
    // A failed read of the image vector leaves it empty and does not fail the run.
    if (auto vector = read_float_tensor((*outputs)[1]); vector.ok())
      run.image_vector = std::move(vector->data);
  }
  return run;
}

}  // namespace

// Example: 640x480 at side 224 gives scale 224/480; the width becomes round(298.67) = 299 and the
// height 224, so crop_x is (299 - 224) / 2 = 37 and crop_y is 0. A zero side counts as 1. Raising
// each side to at least `side` keeps the subtractions from wrapping.
ClipResizePlan clip_resize_plan(uint32_t width, uint32_t height, uint32_t side) {
  const uint32_t w = std::max(width, 1u);
  const uint32_t h = std::max(height, 1u);
  const float scale = static_cast<float>(side) / static_cast<float>(std::min(w, h));
  ClipResizePlan plan;
  plan.width = std::max(round_side(static_cast<float>(w) * scale), side);
  plan.height = std::max(round_side(static_cast<float>(h) * scale), side);
  plan.crop_x = (plan.width - side) / 2;
  plan.crop_y = (plan.height - side) / 2;
  return plan;
}

Result<std::vector<float>> preprocess_clip_image(const DecodedImage& image, uint32_t side,
                                                 const ChannelConstants& means,
                                                 const ChannelConstants& stds) {
  if (image.width == 0 || image.height == 0 || side == 0 || !holds_its_samples(image))
    return make_error("empty image");
  const ClipResizePlan plan = clip_resize_plan(image.width, image.height, side);
  // A very long, thin image would be scaled to more pixels than memory holds.
  const uint64_t sample_bytes = is_float_layout(image.layout) ? sizeof(float) : 1;
  // Checked before resize_image allocates the scaled copy.
  if (!decoded_size_acceptable(plan.width, plan.height, channel_count(image.layout), sample_bytes))
    return make_error("image too large to scale: " + std::to_string(plan.width) + "x" +
                      std::to_string(plan.height));
  const DecodedImage resized = resize_image(image, plan.width, plan.height, ResizeFilter::catmull_rom);
  const DecodedImage rgb = convert_layout(crop(resized, plan.crop_x, plan.crop_y, side), PixelLayout::rgb8);

  // Turns interleaved RGB into channel planes at channel * area + pixel. Example: red 255 with
  // kClipMeans gives (1 - 0.4815) / 0.2686, about 1.93.
  const size_t area = size_t{side} * side;
  std::vector<float> planes(kPlanes * area);
  for (size_t pixel = 0; pixel < area; ++pixel) {
    for (size_t channel = 0; channel < kPlanes; ++channel) {
      const float value = static_cast<float>(rgb.pixels[pixel * kPlanes + channel]) / kChannelMax;
      planes[channel * area + pixel] = (value - means[channel]) / stds[channel];
    }
  }
  return planes;
}

// row_embeds is read as consecutive rows of `dim` floats. A trailing partial row is ignored, and
// dim 0 gives no logits. Example: 1536 floats at dim 512 give 3 logits.
std::vector<float> vision_tower_logits(const std::vector<float>& row_embeds, size_t dim,
                                       const std::vector<float>& image_vector) {
  std::vector<float> logits;
  if (dim == 0) return logits;
  const size_t length = std::min(dim, image_vector.size());
  for (size_t start = 0; start + dim <= row_embeds.size(); start += dim) {
    float dot = 0.0f;
    for (size_t i = 0; i < length; ++i) dot += row_embeds[start + i] * image_vector[i];
    logits.push_back(kVisionLogitScale * dot);
  }
  return logits;
}

// Checked up front because category_votes and kept_tags index the logits without bounds checks.
Result<PromptVerdict> judge_prompt_logits(const PromptBank& bank, const std::vector<float>& logits) {
  const size_t needed = rows_needed(bank);
  if (logits.size() < needed)
    return make_error("image model gave " + std::to_string(logits.size()) + " scores for " +
                      std::to_string(needed) + " prompt rows");
  return PromptVerdict{category_votes(bank, logits), kept_tags(bank, logits)};
}

// From the vision tower the image vector is always filled; from a full CLIP model it may be empty.
Result<ImageScores> score_image(LoadedImageStage& stage, const DecodedImage& image) {
  std::vector<float> logits;
  std::vector<float> image_vector;
  if (auto* tower = std::get_if<VisionTower>(&stage.kind)) {
    auto vector = run_vision_tower(*tower, image);
    if (!vector) return std::move(vector).take_error();
    image_vector = std::move(*vector);
    logits = vision_tower_logits(tower->row_embeds, tower->dim, image_vector);
  } else {
    auto run = run_full_clip(std::get<FullClip>(stage.kind), image);
    if (!run) return std::move(run).take_error();
    logits = std::move(run->logits);
    image_vector = std::move(run->image_vector);
  }
  auto verdict = judge_prompt_logits(stage.bank, logits);
  if (!verdict) return std::move(verdict).take_error();
  return ImageScores{std::move(verdict->votes), std::move(verdict->tags), std::move(image_vector)};
}

Result<ImageScores> ClipImageStage::score_image(const DecodedImage& image) {
  // Qualified because the member function's name hides the free function inside the class.
  return ::fenx::score_image(stage_, image);
}

}  // namespace fenx
