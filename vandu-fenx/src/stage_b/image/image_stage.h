#pragma once
// Loading the image stage: the prompt bank of the taxonomy in force and one
// of two kinds of image model. With the vision tower the prompt rows come
// embedded, from the cache file, the built-in asset or the text tower (in
// that order); a full CLIP model instead gets the rows' tokens, which it
// reads together with the pixels.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "models/inference_session.h"
#include "models/prompt_asset.h"
#include "stage_b/image/prompt_bank.h"
#include "taxonomy/taxonomy.h"
#include "util/result.h"

namespace fenx {

inline constexpr std::string_view kPromptCacheFile = "image-prompt-cache.json";
// The tensors the image models exchange, by the names they declare.
inline constexpr std::string_view kPixelInput = "pixel_values";
inline constexpr std::string_view kImageVectorOutput = "image_embeds";
inline constexpr std::string_view kClipIdsInput = "input_ids";
inline constexpr std::string_view kClipMaskInput = "attention_mask";
inline constexpr std::string_view kClipLogitsOutput = "logits_per_image";
inline constexpr int64_t kImagePlanes = 3;

// The id a full CLIP model's tokens are padded with (its end-of-text token).
inline constexpr int64_t kClipFillTokenId = 49407;

// Only the vision model runs per image; the rows were embedded beforehand.
struct VisionTower {
  InferenceSession session;
  std::string output;  // the image-vector output, checked at load
  uint64_t dim = 0;
  std::vector<float> row_embeds;  // one unit row of `dim` values per prompt row
};

// The whole model runs per image, on the rows' tokens and the pixels.
struct FullClip {
  InferenceSession session;
  std::vector<int64_t> ids;   // rows x length, each row's tokens first, then kClipFillTokenId
  std::vector<int64_t> mask;  // 1 over each row's tokens, 0 after them
  size_t rows = 0;
  size_t length = 0;  // tokens of the longest row
};

struct LoadedImageStage {
  PromptBank bank;
  std::string model;  // the image model's identifier
  std::variant<VisionTower, FullClip> kind;
};

// Chooses the model with image_model_spec. `asset` stands in for the
// built-in asset (tests hand in their own).
Result<LoadedImageStage> load_image_stage(const std::filesystem::path& models_dir, const Taxonomy& taxonomy);
Result<LoadedImageStage> load_image_stage(const std::filesystem::path& models_dir, const Taxonomy& taxonomy,
                                          std::string_view asset);

// Token grids for a full CLIP model from the rows' token ids.
struct ClipTokenGrid {
  std::vector<int64_t> ids;
  std::vector<int64_t> mask;
  size_t rows = 0;
  size_t length = 0;
};
ClipTokenGrid clip_token_grid(const std::vector<std::vector<uint32_t>>& row_ids);

// The prompt cache of the taxonomy's bank as compact JSON, embedded with the
// text tower; its four progress lines go to `progress`.
Result<std::string> bake_prompts(const std::filesystem::path& models_dir, const Taxonomy& taxonomy,
                                 std::ostream& progress);

}  // namespace fenx
