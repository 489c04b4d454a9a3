/*
 * Loads the image stage: it builds the prompt bank from the taxonomy, picks the image model with
 * image_model_spec, and loads either a vision tower or a full CLIP session. For a vision tower,
 * vision_tower_rows looks for prompt embeddings first in the cache file in the models folder, then
 * in the given asset, and only then runs the text tower and rewrites the cache file. A record is
 * taken only when prompt_cache_fits accepts its fingerprint, model id and row count. For a full
 * CLIP model, the session's tensors are checked, the prompts are tokenized with truncation to the
 * CLIP context, and clip_token_grid pads them into one ids grid and one mask grid. bake_prompts
 * always runs the text tower and returns the record as JSON text.
 */
#include "stage_b/image/image_stage.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <ostream>

#include "models/registry.h"
#include "models/tensor_needs.h"
#include "platform/files.h"
#include "stage_b/image/image_scoring.h"
#include "stage_b/image/text_tower.h"
#include "tokenizer/tokenizer.h"

namespace fenx {

namespace fs = std::filesystem;

namespace {

// Passed to every tensor check so that their errors name this stage.
constexpr std::string_view kStageName = "the image stage";

// The one model kind that runs its vision tower alone.
bool is_vision_tower(const ModelSpec& spec) { return spec.name == kImageModel; }

// Parses one candidate record and keeps it only when it matches the bank's fingerprint and the
// model id and has at least `rows` rows. Unreadable text and a mismatching record both give
// nothing, so the caller moves on to the next source.
std::optional<PromptCache> fitting_cache(std::string_view json, std::string_view fingerprint,
                                         std::string_view model, size_t rows) {
  std::optional<PromptCache> cache = read_prompt_cache(json);
  if (!cache || !prompt_cache_fits(*cache, fingerprint, model, rows)) return std::nullopt;
  return cache;
}

// Whatever goes wrong here only costs the next command the same embedding
// work, so a failed write is not reported.
void write_cache_file(const fs::path& path, const PromptCache& cache) {
  // Truncation means a shorter record leaves no stale bytes behind; a path that cannot be opened
  // just returns.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return;
  const std::string json = write_prompt_cache(cache);
  out.write(json.data(), static_cast<std::streamsize>(json.size()));
}

Result<PromptEmbeddings> vision_tower_rows(const fs::path& models_dir, const PromptBank& bank,
                                           const ModelSpec& spec, std::string_view asset) {
  // The fingerprint covers every bank row in order, so any change to a prompt, a tag or the
  // category order makes older records miss.
  const std::string fingerprint = prompt_fingerprint(bank.prompts);
  const size_t rows = bank.prompts.size();
  const fs::path cache_path = models_dir / kPromptCacheFile;
  std::optional<PromptCache> found;
  // A missing or unreadable cache file falls through to the asset. Both sources are held to the
  // same fingerprint, model id and row count, and the file is preferred when both fit.
  if (auto file = read_file_bytes(cache_path); file.ok())
    found = fitting_cache(*file, fingerprint, spec.id, rows);
  if (!found) found = fitting_cache(asset, fingerprint, spec.id, rows);
  // Stored rows are used as they are, with no rescaling here, so a record must already hold unit
  // rows.
  if (found) return PromptEmbeddings{found->dim, std::move(found->embeds)};

  // Reached only when neither source fits. A failure here, such as the tower's absence message, is
  // returned as it is and nothing is written.
  auto embedded = embed_with_text_tower(models_dir, bank.prompts);
  if (!embedded) return embedded;
  // The PromptCache gets a copy of the fresh rows, tagged with this model's id, so `embedded`
  // still holds them for the return and the next load finds them in the file.
  write_cache_file(cache_path, PromptCache{fingerprint, spec.id, embedded->dim, embedded->values});
  return embedded;
}

Result<LoadedImageStage> load_vision_tower(const fs::path& models_dir, PromptBank bank, const ModelSpec& spec,
                                           std::string_view asset) {
  auto session = build_session(models_dir / spec.files.front().name, kImageSessionThreads);
  if (!session) return std::move(session).take_error();
  // The pixel input must take one image of kImagePlanes planes with kVisionTowerSide on each side.
  // This is checked before the rows are sought, so a wrong model fails without any embedding work.
  const TensorNeed pixels{float_elements(), {1, kImagePlanes, kVisionTowerSide, kVisionTowerSide}};
  if (Status fits = check_input(*session, kPixelInput, pixels, kStageName); !fits)
    return std::move(fits).take_error();
  auto rows = vision_tower_rows(models_dir, bank, spec, asset);
  if (!rows) return std::move(rows).take_error();
  // The image vector is compared with the rows value by value: it must be
  // as wide as they are.
  const TensorNeed vector{float_elements(), {1, static_cast<int64_t>(rows->dim)}};
  // Run after the rows are known so the output width can be held to rows->dim; for example,
  // 512-wide rows need a [1, 512] output.
  auto output = choose_output(*session, kImageVectorOutput, vector, kStageName);
  if (!output) return std::move(output).take_error();
  // The session, the chosen output name, the row width and the rows move into the tower, and the
  // bank moves into the stage beside it.
  VisionTower tower{std::move(*session), std::move(*output), rows->dim, std::move(rows->values)};
  return LoadedImageStage{std::move(bank), spec.id, std::move(tower)};
}

Status check_full_clip(const InferenceSession& session) {
  // A -1 leaves a dimension free: ids and mask take any number of rows and tokens, pixels must be
  // one image at kFullClipSide, and logits one row of any width.
  const TensorNeed ids{id_elements(), {-1, -1}};
  const TensorNeed pixels{float_elements(), {1, kImagePlanes, kFullClipSide, kFullClipSide}};
  const TensorNeed logits{float_elements(), {1, -1}};
  // Both token inputs are held to one need, so the ids and mask grids built later fit either.
  for (std::string_view input : {kClipIdsInput, kClipMaskInput})
    if (Status fits = check_input(session, input, ids, kStageName); !fits) return fits;
  if (Status fits = check_input(session, kPixelInput, pixels, kStageName); !fits) return fits;
  return check_output(session, kClipLogitsOutput, logits, kStageName);
}

Result<LoadedImageStage> load_full_clip(const fs::path& models_dir, PromptBank bank, const ModelSpec& spec) {
  auto session = build_session(models_dir / spec.files.front().name, kImageSessionThreads);
  if (!session) return std::move(session).take_error();
  if (Status fits = check_full_clip(*session); !fits) return std::move(fits).take_error();
  // The full CLIP spec lists its tokenizer as its second file.
  const fs::path tokenizer_path = models_dir / spec.files.at(1).name;
  auto tokenizer = tok::Tokenizer::from_file(tokenizer_path.string());
  if (!tokenizer) return make_error("load " + display_path(tokenizer_path) + ": " + tokenizer.error());
  // Prompts longer than kClipContextTokens are cut on the right. No padding is set, because
  // clip_token_grid pads each row only to the longest row.
  tok::TruncationOptions truncation;
  truncation.max_length = kClipContextTokens;
  truncation.strategy = tok::TruncationStrategy::longest_first;
  truncation.direction = tok::Side::right;
  truncation.stride = 0;
  if (Status set = tokenizer->set_truncation(truncation); !set) return std::move(set).take_error();
  // Gives one encoding per prompt in bank order, so grid row r is bank row r.
  auto encodings = tokenizer->encode_batch(bank.prompts);
  if (!encodings) return make_error("tokenize: " + encodings.error());

  std::vector<std::vector<uint32_t>> row_ids;
  row_ids.reserve(encodings->size());
  for (auto& encoding : *encodings) row_ids.push_back(std::move(encoding.ids));
  ClipTokenGrid grid = clip_token_grid(row_ids);
  FullClip clip{std::move(*session), std::move(grid.ids), std::move(grid.mask), grid.rows, grid.length};
  return LoadedImageStage{std::move(bank), spec.id, std::move(clip)};
}

}  // namespace

// Pads to the longest row, not to the full context. For example, rows of 3 and 5 ids give a 2 x 5
// grid: row 0 holds its 3 ids and then two kClipFillTokenId with mask 1 1 1 0 0, and row 1 is full
// with mask all 1. No rows give 0 x 0 and empty grids.
ClipTokenGrid clip_token_grid(const std::vector<std::vector<uint32_t>>& row_ids) {
  ClipTokenGrid grid;
  grid.rows = row_ids.size();
  for (const auto& ids : row_ids) grid.length = std::max(grid.length, ids.size());
  // Every cell starts as fill with mask 0, so only the copy loop below marks real tokens.
  grid.ids.assign(grid.rows * grid.length, kClipFillTokenId);
  grid.mask.assign(grid.rows * grid.length, 0);
  for (size_t row = 0; row < grid.rows; ++row) {
    const size_t start = row * grid.length;
    for (size_t i = 0; i < row_ids[row].size(); ++i) {
      grid.ids[start + i] = row_ids[row][i];
      grid.mask[start + i] = 1;
    }
  }
  return grid;
}

Result<LoadedImageStage> load_image_stage(const fs::path& models_dir, const Taxonomy& taxonomy) {
  // The built-in asset becomes the second source of prompt rows after the cache file.
  return load_image_stage(models_dir, taxonomy, builtin_prompt_asset());
}

Result<LoadedImageStage> load_image_stage(const fs::path& models_dir, const Taxonomy& taxonomy,
                                          std::string_view asset) {
  // The bank is built before any session, so a taxonomy without clip prompts fails without loading
  // a model.
  const ModelSpec spec = image_model_spec(models_dir);
  auto bank = build_prompt_bank(taxonomy);
  if (!bank) return std::move(bank).take_error();
  // Only the vision tower uses the asset; a full CLIP model tokenizes the prompts itself.
  if (is_vision_tower(spec)) return load_vision_tower(models_dir, std::move(*bank), spec, asset);
  return load_full_clip(models_dir, std::move(*bank), spec);
}

Result<std::string> bake_prompts(const fs::path& models_dir, const Taxonomy& taxonomy,
                                 std::ostream& progress) {
  auto bank = build_prompt_bank(taxonomy);
  if (!bank) return std::move(bank).take_error();
  // Never consults the cache file or the asset, so the record always reflects the current prompts.
  const std::string fingerprint = prompt_fingerprint(bank->prompts);
  progress << "prompt bank: " << bank->prompts.size() << " rows\n"
           << "fingerprint: " << fingerprint << "\n"
           << "embedding with the text tower (this loads 254 MB)...\n"
           << std::flush;
  auto embedded = embed_with_text_tower(models_dir, bank->prompts);
  if (!embedded) return std::move(embedded).take_error();
  // The row count is values divided by dim, with dim held at least 1, so a zero width prints 0
  // rows instead of dividing by zero.
  progress << "embedded: " << embedded->values.size() / std::max<uint64_t>(embedded->dim, 1) << " rows x "
           << embedded->dim << "\n"
           << std::flush;
  // The asset always belongs to the preferred vision tower, whatever model
  // the folder holds now.
  return write_prompt_cache(
      PromptCache{fingerprint, model_spec(kImageModel).id, embedded->dim, std::move(embedded->values)});
}

}  // namespace fenx
